#include "platform/mfc/DialogProvider.h"

#include "platform/win32/MessageLoop.h"
#include "platform/win32/Text.h"
#include "platform/win32/Window.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <locale.h>
#include <thread>

namespace mfc {

namespace {

using namespace win32;

std::mutex providerMutex;
std::shared_ptr<DialogProvider> provider;

int FirstButton(UINT type)
{
    return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
}

std::wstring ColourText(COLORREF colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return Utf8ToWide(text);
}

std::wstring Describe(const FileDialogRequest& request)
{
    std::wstring text = std::wstring(request.save ? L"save" : L"open") + L" " + request.folder + L" | " +
                        request.fileName + L" | " + request.defaultExtension;
    for (const FileFilter& filter : request.filters) {
        text += L" | " + filter.name + L"=" + filter.pattern;
    }
    return text;
}

// A chosen file name without an extension gets the default one.
std::wstring WithDefaultExtension(std::wstring path, const std::wstring& extension)
{
    const std::size_t slash = path.rfind(L'/');
    const std::size_t dot = path.rfind(L'.');
    if (!extension.empty() && (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))) {
        path += L"." + extension;
    }
    return path;
}

}  // namespace

DialogProvider::~DialogProvider() = default;

DialogProvider& GetDialogProvider()
{
    std::lock_guard lock(providerMutex);
    if (provider == nullptr) {
        const char* choice = std::getenv("VARSELEX_DIALOGS");
        if (choice != nullptr && std::strcmp(choice, "scripted") == 0) {
            provider = std::make_shared<ScriptedDialogProvider>(true);
        } else {
            provider = std::make_shared<GtkDialogProvider>();
        }
    }
    return *provider;
}

void SetDialogProvider(std::shared_ptr<DialogProvider> replacement)
{
    std::lock_guard lock(providerMutex);
    provider = std::move(replacement);
}

ScriptedDialogProvider::ScriptedDialogProvider(bool echo) : echo_(echo)
{
}

void ScriptedDialogProvider::Answer(int result)
{
    std::lock_guard lock(mutex_);
    answers_.push_back(result);
}

std::vector<std::wstring> ScriptedDialogProvider::Texts() const
{
    std::lock_guard lock(mutex_);
    return texts_;
}

void ScriptedDialogProvider::AnswerColor(std::optional<COLORREF> colour)
{
    std::lock_guard lock(mutex_);
    colours_.push_back(colour);
}

void ScriptedDialogProvider::AnswerPath(std::optional<std::wstring> path)
{
    std::lock_guard lock(mutex_);
    paths_.push_back(std::move(path));
}

std::vector<std::wstring> ScriptedDialogProvider::Dialogs() const
{
    std::lock_guard lock(mutex_);
    return dialogs_;
}

void ScriptedDialogProvider::Record(std::wstring dialog)
{
    if (echo_) {
        std::fprintf(stderr, "dialog: %s\n", WideToUtf8(dialog).c_str());
        std::fflush(stderr);
    }
    std::lock_guard lock(mutex_);
    dialogs_.push_back(std::move(dialog));
}

namespace {

template <typename Answer>
std::optional<Answer> Next(std::mutex& mutex, std::deque<std::optional<Answer>>& answers)
{
    std::lock_guard lock(mutex);
    if (answers.empty()) {
        return std::nullopt;
    }
    std::optional<Answer> answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

}  // namespace

std::optional<COLORREF> ScriptedDialogProvider::ChooseColor(HWND, COLORREF initial)
{
    Record(L"colour " + ColourText(initial));
    return Next(mutex_, colours_);
}

std::optional<std::wstring> ScriptedDialogProvider::PickFolder(HWND, const std::wstring& start)
{
    Record(L"folder " + start);
    return Next(mutex_, paths_);
}

std::optional<std::wstring> ScriptedDialogProvider::ChooseFile(HWND, const FileDialogRequest& request)
{
    Record(Describe(request));
    const std::optional<std::wstring> path = Next(mutex_, paths_);
    return path ? std::optional(WithDefaultExtension(*path, request.defaultExtension)) : std::nullopt;
}

int ScriptedDialogProvider::MessageBox(HWND, const std::wstring& text, UINT type)
{
    int answer = FirstButton(type);
    {
        std::lock_guard lock(mutex_);
        texts_.push_back(text);
        if (!answers_.empty()) {
            answer = answers_.front();
            answers_.pop_front();
        }
    }
    if (echo_) {
        std::fprintf(stderr, "message box: %s\n", WideToUtf8(text).c_str());
        std::fflush(stderr);
    }
    return answer;
}

namespace {

// The language of the program's texts, for GTK's messages on the calling thread alone, while it lives.
class ProgramsLanguage {
public:
    ProgramsLanguage()
    {
        const locale_t base = duplocale(LC_GLOBAL_LOCALE);
        chinese_ = base != nullptr ? newlocale(LC_MESSAGES_MASK, "zh_CN.UTF-8", base) : nullptr;
        if (chinese_ != nullptr) {
            uselocale(chinese_);
        } else if (base != nullptr) {
            freelocale(base);
        }
    }
    ~ProgramsLanguage()
    {
        if (chinese_ != nullptr) {
            uselocale(LC_GLOBAL_LOCALE);
            freelocale(chinese_);
        }
    }
    ProgramsLanguage(const ProgramsLanguage&) = delete;
    ProgramsLanguage& operator=(const ProgramsLanguage&) = delete;

private:
    locale_t chinese_ = nullptr;
};

// A text of GTK's own, in the language of GTK's thread.
const char* GtkText(const char* text)
{
    return g_dgettext("gtk30", text);
}

// GTK's thread: started once, it runs GTK's main loop until the process ends.
class GtkThread {
public:
    static GtkThread& Instance()
    {
        static GtkThread thread;
        return thread;
    }
    ~GtkThread()
    {
        if (available_) {
            g_main_context_invoke(nullptr, [](gpointer) -> gboolean {
                gtk_main_quit();
                return G_SOURCE_REMOVE;
            }, nullptr);
        }
        thread_.join();
    }

    bool Available() const { return available_; }

    // The job runs on the GTK thread and gives its answer by the function it is handed; the calling
    // thread waits for that as for a modal box, and goes on meanwhile. Gives the answer.
    template <typename Answer>
    Answer Run(std::function<void(const std::function<void(Answer)>& answer)> job)
    {
        // Shared by both threads: the GTK thread writes the answer and lets go only once the job has
        // ended, whatever the waiting thread went through meanwhile.
        struct Call {
            std::function<void(const std::function<void(Answer)>&)> job;
            std::function<void()> finish;
            Answer answer{};
        };
        ModalWait wait;
        auto call = std::make_shared<Call>(Call{std::move(job), wait.Finisher(), Answer{}});
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                Call& running = **static_cast<std::shared_ptr<Call>*>(data);
                running.job([&running](Answer answer) {
                    running.answer = std::move(answer);
                    running.finish();
                });
                // Once more, in vain unless the job gave no answer.
                running.finish();
                return G_SOURCE_REMOVE;
            },
            new std::shared_ptr<Call>(call), [](gpointer data) { delete static_cast<std::shared_ptr<Call>*>(data); });
        wait.Run();
        return call->answer;
    }

private:
    GtkThread()
    {
        std::promise<bool> started;
        std::future<bool> available = started.get_future();
        thread_ = std::thread([&started] {
            // The boxes show on the X server of the host windows they belong to.
            gdk_set_allowed_backends("x11");
            // The process keeps its locale, which GTK would set from the environment, and the boxes
            // speak the program's language through GTK's own translations where the system has it.
            gtk_disable_setlocale();
            const ProgramsLanguage language;
            if (!gtk_init_check(nullptr, nullptr)) {
                started.set_value(false);
                return;
            }
            started.set_value(true);
            gtk_main();
        });
        available_ = available.get();
    }

    std::thread thread_;
    bool available_ = false;
};

// The top-level window of a box's owner: its X window and where it shows.
struct OwnerPlace {
    unsigned long xid = 0;
    RECT rect;
};

std::optional<OwnerPlace> PlaceOf(HWND owner)
{
    const HWND top = owner != nullptr ? GetAncestorRoot(owner) : nullptr;
    OwnerPlace place;
    if (top == nullptr || top->GetKind() != HostWindow::Kind::X11Window || !GetWindowRect(top, &place.rect)) {
        return std::nullopt;
    }
    place.xid = top->GetX11Window();
    return place;
}

// Without a window manager nobody gives a mapped window the keyboard; GDK then gives it itself. At the
// server's time now: a time of the last input would lose against the owner's focus taken since.
gboolean TakeFocusOnMap(GtkWidget* widget, GdkEvent*, gpointer)
{
    gdk_window_focus(gtk_widget_get_window(widget), GDK_CURRENT_TIME);
    return FALSE;
}

// The X server's time now, by a round trip: no earlier than any input the server has sent before.
unsigned long ServerTimeNow(GtkWidget* dialog)
{
    GdkWindow* window = gtk_widget_get_window(dialog);
    // The round trip waits for a property change of the window, which it must hear of.
    gdk_window_set_events(window, static_cast<GdkEventMask>(gdk_window_get_events(window) | GDK_PROPERTY_CHANGE_MASK));
    return gdk_x11_get_server_time(window);
}

// Keeps a dialog centred over its owner while it takes its size, which some dialogs only choose once
// they show, until the user takes it in hand.
class Centring {
public:
    Centring(GtkWindow* window, const RECT& owner) : window_(window), owner_(owner)
    {
        Centre();
        g_signal_connect(window_, "configure-event", G_CALLBACK(&Centring::OnConfigure), this);
    }
    ~Centring() { g_signal_handlers_disconnect_by_data(window_, this); }
    Centring(const Centring&) = delete;
    Centring& operator=(const Centring&) = delete;

private:
    void Centre()
    {
        gtk_window_get_size(window_, &width_, &height_);
        gtk_window_move(window_, static_cast<gint>((owner_.left + owner_.right) / 2 - width_ / 2),
                        static_cast<gint>((owner_.top + owner_.bottom) / 2 - height_ / 2));
    }

    // A button held: the user moves or resizes the dialog through the window manager.
    bool ButtonHeld() const
    {
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        GdkModifierType state{};
        gdk_window_get_device_position(gdk_screen_get_root_window(gdk_display_get_default_screen(display)), pointer,
                                       nullptr, nullptr, &state);
        return (state & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK)) != 0;
    }

    static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data)
    {
        auto* centring = static_cast<Centring*>(data);
        if (centring->ButtonHeld()) {
            g_signal_handlers_disconnect_by_data(centring->window_, centring);
        } else if (event->width != centring->width_ || event->height != centring->height_) {
            centring->Centre();
        }
        return FALSE;
    }

    GtkWindow* window_;
    RECT owner_;
    gint width_ = 0;
    gint height_ = 0;
};

// Runs the dialog modally on the GTK thread over its owner's top-level window: a transient window of
// it, centred over it and holding the keyboard while it shows, which goes back to the owner after it.
// Without an owner it shows centred on the screen. The dialog's response goes to answered while the
// dialog still stands, before it goes from the screen; the dialog stays for its caller to destroy.
void RunOver(GtkWidget* dialog, HWND owner, const std::function<void(gint response)>& answered)
{
    GtkWindow* window = GTK_WINDOW(dialog);
    gtk_window_set_title(window, "VarselEX");
    const std::optional<OwnerPlace> place = PlaceOf(owner);
    GdkWindow* ownerWindow = nullptr;
    if (place) {
        gtk_widget_realize(dialog);
        ownerWindow = gdk_x11_window_foreign_new_for_display(gtk_widget_get_display(dialog), place->xid);
    }
    std::optional<Centring> centring;
    if (ownerWindow != nullptr) {
        gdk_window_set_transient_for(gtk_widget_get_window(dialog), ownerWindow);
        centring.emplace(window, place->rect);
    } else {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    }
    g_signal_connect(dialog, "map-event", G_CALLBACK(TakeFocusOnMap), nullptr);
    gint response = 0;
    {
        win32::BoxOver over(owner);
        response = gtk_dialog_run(GTK_DIALOG(dialog));
        // The owner's input up to this time was made under the box; what the user does once the answer
        // is in comes later, as the server's clock has moved on by then.
        const unsigned long closedAt = ServerTimeNow(dialog);
        over.Closed(closedAt);
        while (ServerTimeNow(dialog) == closedAt) {
            g_usleep(200);
        }
    }
    answered(response);
    gtk_widget_hide(dialog);
    if (ownerWindow != nullptr) {
        // The owner's thread has its answer and may have destroyed the owner meanwhile.
        GdkDisplay* display = gtk_widget_get_display(dialog);
        gdk_x11_display_error_trap_push(display);
        gdk_window_focus(ownerWindow, GDK_CURRENT_TIME);
        gdk_x11_display_error_trap_pop_ignored(display);
        g_object_unref(ownerWindow);
    }
}

// Shows the dialog that make gives over the owner and waits for it as for a modal box: read gives the
// answer from the response, and the wait ends with it, before the dialog goes from the screen, so that
// what the user does next reaches the owner.
template <typename Answer>
Answer Show(HWND owner, std::function<GtkWidget*()> make, std::function<Answer(GtkWidget* dialog, gint response)> read)
{
    return GtkThread::Instance().Run<Answer>([owner, make = std::move(make), read = std::move(read)](
                                                 const std::function<void(Answer)>& answer) {
        GtkWidget* dialog = make();
        RunOver(dialog, owner, [&](gint response) { answer(read(dialog, response)); });
        gtk_widget_destroy(dialog);
    });
}

// The file a chooser dialog ended on, none when it was cancelled.
std::optional<std::wstring> ChosenFile(GtkWidget* dialog, gint response)
{
    std::optional<std::wstring> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            chosen = Utf8ToWide(file);
            g_free(file);
        }
    }
    return chosen;
}

GtkWidget* FileChooser(GtkFileChooserAction action, const char* accept)
{
    return gtk_file_chooser_dialog_new("VarselEX", nullptr, action, GtkText("_Cancel"), GTK_RESPONSE_CANCEL,
                                       GtkText(accept), GTK_RESPONSE_ACCEPT, nullptr);
}

void StartIn(GtkWidget* dialog, const std::wstring& folder)
{
    if (!folder.empty()) {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), WideToUtf8(folder).c_str());
    }
}

}  // namespace

std::optional<COLORREF> GtkDialogProvider::ChooseColor(HWND owner, COLORREF initial)
{
    if (!GtkThread::Instance().Available()) {
        return std::nullopt;
    }
    return Show<std::optional<COLORREF>>(owner, [initial] {
        GtkWidget* dialog = gtk_color_chooser_dialog_new("VarselEX", nullptr);
        gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(dialog), FALSE);
        g_object_set(dialog, "show-editor", TRUE, nullptr);
        const GdkRGBA start{GetRValue(initial) / 255.0, GetGValue(initial) / 255.0, GetBValue(initial) / 255.0, 1.0};
        gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &start);
        return dialog;
    }, [](GtkWidget* dialog, gint response) -> std::optional<COLORREF> {
        if (response != GTK_RESPONSE_OK) {
            return std::nullopt;
        }
        GdkRGBA colour;
        gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &colour);
        const auto channel = [](double value) { return static_cast<int>(value * 255.0 + 0.5); };
        return RGB(channel(colour.red), channel(colour.green), channel(colour.blue));
    });
}

std::optional<std::wstring> GtkDialogProvider::PickFolder(HWND owner, const std::wstring& start)
{
    if (!GtkThread::Instance().Available()) {
        return std::nullopt;
    }
    return Show<std::optional<std::wstring>>(owner, [start] {
        GtkWidget* dialog = FileChooser(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select");
        StartIn(dialog, start);
        return dialog;
    }, &ChosenFile);
}

std::optional<std::wstring> GtkDialogProvider::ChooseFile(HWND owner, const FileDialogRequest& request)
{
    if (!GtkThread::Instance().Available()) {
        return std::nullopt;
    }
    const std::optional<std::wstring> chosen = Show<std::optional<std::wstring>>(owner, [request] {
        GtkWidget* dialog = request.save ? FileChooser(GTK_FILE_CHOOSER_ACTION_SAVE, "_Save")
                                         : FileChooser(GTK_FILE_CHOOSER_ACTION_OPEN, "_Open");
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        StartIn(dialog, request.folder);
        if (request.save && !request.fileName.empty()) {
            gtk_file_chooser_set_current_name(chooser, WideToUtf8(request.fileName).c_str());
        }
        for (const FileFilter& entry : request.filters) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, WideToUtf8(entry.name).c_str());
            gtk_file_filter_add_pattern(filter, WideToUtf8(entry.pattern).c_str());
            gtk_file_chooser_add_filter(chooser, filter);
        }
        return dialog;
    }, &ChosenFile);
    return chosen ? std::optional(WithDefaultExtension(*chosen, request.defaultExtension)) : std::nullopt;
}

int GtkDialogProvider::MessageBox(HWND owner, const std::wstring& text, UINT type)
{
    if (!GtkThread::Instance().Available()) {
        std::fprintf(stderr, "message box: %s\n", WideToUtf8(text).c_str());
        return FirstButton(type);
    }
    const UINT buttons = type & 0xF;
    const UINT icon = type & 0xF0;
    return Show<int>(owner, [text, buttons, icon] {
        const GtkMessageType kind = icon == MB_ICONERROR     ? GTK_MESSAGE_ERROR
                                    : icon == MB_ICONWARNING ? GTK_MESSAGE_WARNING
                                    : buttons == MB_YESNO    ? GTK_MESSAGE_QUESTION
                                                             : GTK_MESSAGE_INFO;
        const GtkButtonsType offered = buttons == MB_YESNO      ? GTK_BUTTONS_YES_NO
                                       : buttons == MB_OKCANCEL ? GTK_BUTTONS_OK_CANCEL
                                                                : GTK_BUTTONS_OK;
        return gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, kind, offered, "%s", WideToUtf8(text).c_str());
    }, [buttons](GtkWidget*, gint response) {
        if (response == GTK_RESPONSE_OK) {
            return IDOK;
        }
        if (response == GTK_RESPONSE_YES) {
            return IDYES;
        }
        // A box with one button answers it however it is closed.
        return buttons == MB_OK ? IDOK : buttons == MB_YESNO ? IDNO : IDCANCEL;
    });
}

}  // namespace mfc
