#include "platform/mfc/DialogProvider.h"

#include "platform/win32/Text.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
