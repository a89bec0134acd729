#include "platform/mfc/DialogProvider.h"

#include "platform/win32/Text.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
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

    // One message box, shown on the GTK thread.
    struct Box {
        std::string text;
        UINT type;
        std::promise<int> answer;
    };

    int Show(Box& box)
    {
        std::future<int> answer = box.answer.get_future();
        g_main_context_invoke(nullptr, &GtkThread::ShowBox, &box);
        return answer.get();
    }

    // Runs the job on the GTK thread and waits for it.
    void Run(const std::function<void()>& job)
    {
        struct Call {
            const std::function<void()>* job;
            std::promise<void> done;
        } call{&job, {}};
        std::future<void> done = call.done.get_future();
        g_main_context_invoke(nullptr, [](gpointer data) -> gboolean {
            auto* running = static_cast<Call*>(data);
            (*running->job)();
            running->done.set_value();
            return G_SOURCE_REMOVE;
        }, &call);
        done.get();
    }

private:
    GtkThread()
    {
        std::promise<bool> started;
        std::future<bool> available = started.get_future();
        thread_ = std::thread([&started] {
            if (!gtk_init_check(nullptr, nullptr)) {
                started.set_value(false);
                return;
            }
            started.set_value(true);
            gtk_main();
        });
        available_ = available.get();
    }

    static gboolean ShowBox(gpointer data)
    {
        auto* box = static_cast<Box*>(data);
        const UINT buttons = box->type & 0xF;
        const UINT icon = box->type & 0xF0;
        const GtkMessageType kind = icon == MB_ICONERROR     ? GTK_MESSAGE_ERROR
                                    : icon == MB_ICONWARNING ? GTK_MESSAGE_WARNING
                                    : buttons == MB_YESNO    ? GTK_MESSAGE_QUESTION
                                                             : GTK_MESSAGE_INFO;
        const GtkButtonsType offered = buttons == MB_YESNO      ? GTK_BUTTONS_YES_NO
                                       : buttons == MB_OKCANCEL ? GTK_BUTTONS_OK_CANCEL
                                                                : GTK_BUTTONS_OK;
        GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, kind, offered, "%s", box->text.c_str());
        gtk_window_set_title(GTK_WINDOW(dialog), "VarselEX");
        const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
        int answer = buttons == MB_YESNO ? IDNO : IDCANCEL;
        if (response == GTK_RESPONSE_OK) {
            answer = IDOK;
        } else if (response == GTK_RESPONSE_YES) {
            answer = IDYES;
        } else if (buttons == MB_OK) {
            // A box with one button answers it however it is closed.
            answer = IDOK;
        }
        box->answer.set_value(answer);
        return G_SOURCE_REMOVE;
    }

    std::thread thread_;
    bool available_ = false;
};

}  // namespace

namespace {

// The file a chooser dialog ended on, none when it was cancelled.
std::optional<std::wstring> ChosenFile(GtkWidget* dialog)
{
    std::optional<std::wstring> chosen;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            chosen = Utf8ToWide(file);
            g_free(file);
        }
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

GtkWidget* FileChooser(GtkFileChooserAction action, const char* accept)
{
    return gtk_file_chooser_dialog_new("VarselEX", nullptr, action, "_Cancel", GTK_RESPONSE_CANCEL, accept,
                                       GTK_RESPONSE_ACCEPT, nullptr);
}

void StartIn(GtkWidget* dialog, const std::wstring& folder)
{
    if (!folder.empty()) {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), WideToUtf8(folder).c_str());
    }
}

}  // namespace

std::optional<COLORREF> GtkDialogProvider::ChooseColor(HWND, COLORREF initial)
{
    GtkThread& gtk = GtkThread::Instance();
    if (!gtk.Available()) {
        return std::nullopt;
    }
    std::optional<COLORREF> chosen;
    gtk.Run([&] {
        GtkWidget* dialog = gtk_color_chooser_dialog_new("VarselEX", nullptr);
        gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(dialog), FALSE);
        g_object_set(dialog, "show-editor", TRUE, nullptr);
        const GdkRGBA start{GetRValue(initial) / 255.0, GetGValue(initial) / 255.0, GetBValue(initial) / 255.0, 1.0};
        gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &start);
        if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
            GdkRGBA colour;
            gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &colour);
            const auto channel = [](double value) { return static_cast<int>(value * 255.0 + 0.5); };
            chosen = RGB(channel(colour.red), channel(colour.green), channel(colour.blue));
        }
        gtk_widget_destroy(dialog);
    });
    return chosen;
}

std::optional<std::wstring> GtkDialogProvider::PickFolder(HWND, const std::wstring& start)
{
    GtkThread& gtk = GtkThread::Instance();
    if (!gtk.Available()) {
        return std::nullopt;
    }
    std::optional<std::wstring> chosen;
    gtk.Run([&] {
        GtkWidget* dialog = FileChooser(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select");
        StartIn(dialog, start);
        chosen = ChosenFile(dialog);
    });
    return chosen;
}

std::optional<std::wstring> GtkDialogProvider::ChooseFile(HWND, const FileDialogRequest& request)
{
    GtkThread& gtk = GtkThread::Instance();
    if (!gtk.Available()) {
        return std::nullopt;
    }
    std::optional<std::wstring> chosen;
    gtk.Run([&] {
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
        chosen = ChosenFile(dialog);
    });
    return chosen ? std::optional(WithDefaultExtension(*chosen, request.defaultExtension)) : std::nullopt;
}

int GtkDialogProvider::MessageBox(HWND, const std::wstring& text, UINT type)
{
    GtkThread& gtk = GtkThread::Instance();
    if (!gtk.Available()) {
        std::fprintf(stderr, "message box: %s\n", WideToUtf8(text).c_str());
        return FirstButton(type);
    }
    GtkThread::Box box{WideToUtf8(text), type, {}};
    return gtk.Show(box);
}

}  // namespace mfc
