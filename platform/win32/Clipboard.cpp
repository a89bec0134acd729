/*
 * Implements the Win32 clipboard calls on top of the X CLIPBOARD selection. Text set by this
 * process is kept in memory as wide text and served from there, and the owner window's thread is
 * told to claim the selection for other programs. Without such text, a read asks the selection's
 * present owner and waits for a limited time. A thread must open the clipboard before it empties,
 * sets or reads it, and closing frees the blocks that were handed over in between. One mutex
 * guards the shared state and is released before conversions and X calls.
 */
#include "platform/win32/Clipboard.h"

#include "platform/win32/Text.h"
#include "platform/win32/detail/WindowState.h"
#include "platform/win32/detail/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <iconv.h>
#include <poll.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace win32 {

// An HGLOBAL is a plain pointer to this, and its bytes do not move until the block is freed.
struct GlobalBlock {
    std::vector<char> bytes;
};

namespace {

std::mutex clipboardMutex;
// Empty while the clipboard is closed. It holds a thread and not a window, so any window of that
// thread may go on using it.
std::optional<std::thread::id> openedBy;
HWND openOwner = nullptr;
// The window whose thread answers for the X clipboard.
HWND selectionOwner = nullptr;
// This process's text while it owns the clipboard.
std::optional<std::wstring> ownText;
// The blocks GetClipboardData gave out, freed when the clipboard closes.
std::vector<HGLOBAL> givenOut;
// Atomic because a read loads it without holding clipboardMutex.
std::atomic<long long> readLimitMilliseconds{1000};

// The caller must hold clipboardMutex.
bool OpenedHere()
{
    return openedBy == std::this_thread::get_id();
}

// Converts between UTF-8 and GBK; characters GBK lacks become '?'.
std::string Convert(const std::string& bytes, const char* to, const char* from)
{
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::string();
    }
    std::string result;
    std::vector<char> input(bytes.begin(), bytes.end());
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[256];
    // Each round converts as much as fits in the buffer. E2BIG only means that the buffer is full,
    // so the loop goes on; a character cut off at the end of the input stops it and is dropped.
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
        result.append(buffer, out);
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // An unconvertible or broken character: skipped as one unit.
            if (errno == EILSEQ && inLeft > 0) {
                result += '?';
                const unsigned char lead = static_cast<unsigned char>(*in);
                // The lead byte gives the length of the character to skip. A four-byte UTF-8
                // character starting with 0xF0 thus becomes one '?' and not four; in GBK a lead
                // from 0x81 up means two bytes.
                const std::size_t skip = std::strcmp(from, "UTF-8") == 0 ? (lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1)
                                                                          : (lead >= 0x81 ? 2 : 1);
                // Limited to what is left, so a broken character at the end cannot carry the
                // pointer past the input.
                const std::size_t step = std::min(skip, inLeft);
                in += step;
                inLeft -= step;
            } else {
                break;
            }
        }
    }
    iconv_close(converter);
    return result;
}

// Copies exactly size bytes, so callers count the ending zero in.
HGLOBAL BlockOf(const void* data, std::size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(block->bytes.data(), data, size);
    return block;
}

// Asks the owner of the X clipboard for its text as UTF-8, over a connection of its own, and waits for
// its answer at most the read limit.
std::optional<std::string> ReadOtherProgram()
{
    if (IsHeadless()) {
        return std::nullopt;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return std::nullopt;
    }
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "VARSELEX_CLIPBOARD", False);
    std::optional<std::string> text;
    if (XGetSelectionOwner(display, clipboard) != 0) {
        // Never shown: it just gives the owner a place to put the text and the server a window to
        // notify.
        const Window requestor = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XConvertSelection(display, clipboard, utf8, property, requestor, CurrentTime);
        XFlush(display);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(readLimitMilliseconds.load());
        pollfd watched{ConnectionNumber(display), POLLIN, 0};
        bool answered = false;
        while (!answered) {
            // Xlib may already have read events into its own queue, where poll cannot see them, so
            // the queue is emptied before each wait.
            while (!answered && XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == SelectionNotify && event.xselection.requestor == requestor) {
                    answered = true;
                    // Property 0 means that the owner refused the conversion. That is an answer as
                    // well: the wait ends and there is no text.
                    if (event.xselection.property != 0) {
                        Atom type = 0;
                        int format = 0;
                        unsigned long count = 0;
                        unsigned long after = 0;
                        unsigned char* data = nullptr;
                        // The length counts units of four bytes, so this reads up to 64 MiB. True
                        // has the property deleted once it is read to its end.
                        if (XGetWindowProperty(display, requestor, property, 0, 1 << 24, True, AnyPropertyType, &type,
                                               &format, &count, &after, &data) == Success &&
                            data != nullptr && format == 8 && (type == utf8 || type == XA_STRING)) {
                            text = std::string(reinterpret_cast<char*>(data), count);
                        }
                        if (data != nullptr) {
                            XFree(data);
                        }
                    }
                }
            }
            // Worked out anew each round, so unrelated events cannot extend the wait: with a limit
            // of 1000 ms, after 300 ms poll gets at most 700.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (answered || left.count() <= 0) {
                break;
            }
            poll(&watched, 1, static_cast<int>(left.count()));
        }
        XDestroyWindow(display, requestor);
    }
    XCloseDisplay(display);
    return text;
}

// Tells the owner window's thread to take the X clipboard, which it then answers for.
void TakeSelection(HWND owner)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(owner);
    // Without an X window there is nothing to claim the selection with; the text still serves this
    // process.
    if (record == nullptr || record->xid == 0) {
        return;
    }
    const unsigned long xid = record->xid;
    // The task holds the queue weakly, so it does not keep it alive and does nothing once it is
    // gone. The window id is copied for the same reason, leaving the record out of the task.
    const std::weak_ptr<detail::ThreadQueue> queue = record->queue;
    record->queue->RunOnThread([queue, xid] {
        if (const std::shared_ptr<detail::ThreadQueue> live = queue.lock()) {
            if (detail::X11Connection* x11 = live->Connection()) {
                XSetSelectionOwner(x11->Display(), XInternAtom(x11->Display(), "CLIPBOARD", False), xid, CurrentTime);
                XFlush(x11->Display());
            }
        }
    });
}

}  // namespace

namespace detail {

std::optional<std::wstring> ClipboardText()
{
    std::lock_guard lock(clipboardMutex);
    return ownText;
}

void ClipboardTaken()
{
    std::lock_guard lock(clipboardMutex);
    // With no text of its own, the process asks the X owner at the next read. Blocks already given
    // out stay valid until the clipboard closes.
    ownText.reset();
    selectionOwner = nullptr;
}

void ClipboardOwnerGone(HWND window)
{
    std::lock_guard lock(clipboardMutex);
    // Other windows may go without effect. The null check matters because selectionOwner is itself
    // null when the clipboard was opened without a window.
    if (window != nullptr && window == selectionOwner) {
        ownText.reset();
        selectionOwner = nullptr;
    }
}

}  // namespace detail

// The flags are ignored, and the bytes are zeroed whether or not GMEM_ZEROINIT is given.
HGLOBAL GlobalAlloc(UINT, std::size_t bytes)
{
    auto* block = new GlobalBlock;
    block->bytes.assign(bytes, 0);
    return block;
}

// Keeps no lock count; GlobalUnlock merely reports whether there is a block.
void* GlobalLock(HGLOBAL block)
{
    return block != nullptr ? block->bytes.data() : nullptr;
}

bool GlobalUnlock(HGLOBAL block)
{
    return block != nullptr;
}

std::size_t GlobalSize(HGLOBAL block)
{
    return block != nullptr ? block->bytes.size() : 0;
}

// Must not be called for a block that the clipboard has taken or given out, since CloseClipboard
// frees those. Null is accepted.
HGLOBAL GlobalFree(HGLOBAL block)
{
    delete block;
    return nullptr;
}

void SetClipboardReadLimit(std::chrono::milliseconds limit)
{
    readLimitMilliseconds = limit.count();
}

bool OpenClipboard(HWND owner)
{
    std::lock_guard lock(clipboardMutex);
    // The same thread may open it again, which replaces the owner. Openings are not counted, so
    // one close ends them all.
    if (openedBy && !OpenedHere()) {
        return false;
    }
    openedBy = std::this_thread::get_id();
    openOwner = owner;
    return true;
}

bool CloseClipboard()
{
    std::vector<HGLOBAL> blocks;
    {
        std::lock_guard lock(clipboardMutex);
        if (!OpenedHere()) {
            return false;
        }
        openedBy.reset();
        // Taken out under the lock and freed after it. Pointers that callers got from these blocks
        // are invalid from then on.
        blocks.swap(givenOut);
    }
    for (const HGLOBAL block : blocks) {
        GlobalFree(block);
    }
    return true;
}

bool EmptyClipboard()
{
    std::lock_guard lock(clipboardMutex);
    if (!OpenedHere()) {
        return false;
    }
    // An empty text, not an absent one: a read before the next SetClipboardData gets this and does
    // not ask another program.
    ownText = std::wstring();
    return true;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL block)
{
    // Whenever null is returned, here or below, the block still belongs to the caller.
    if (block == nullptr || (format != CF_UNICODETEXT && format != CF_TEXT)) {
        return nullptr;
    }
    std::wstring text;
    if (format == CF_UNICODETEXT) {
        const auto* characters = reinterpret_cast<const wchar_t*>(block->bytes.data());
        // The search for the ending zero stops at the block's size: with four-byte wchar_t, a
        // 12-byte block without a zero gives three characters.
        text.assign(characters, wcsnlen(characters, block->bytes.size() / sizeof(wchar_t)));
    } else {
        const std::string ansi(block->bytes.data(), strnlen(block->bytes.data(), block->bytes.size()));
        text = Utf8ToWide(Convert(ansi, "UTF-8", "GBK"));
    }
    HWND owner = nullptr;
    {
        std::lock_guard lock(clipboardMutex);
        if (!OpenedHere()) {
            return nullptr;
        }
        ownText = std::move(text);
        // Copied under the lock, because TakeSelection runs after it is released.
        owner = openOwner;
        selectionOwner = owner;
        // The clipboard owns the block now; it goes when the clipboard closes.
        givenOut.push_back(block);
    }
    TakeSelection(owner);
    return block;
}

HGLOBAL GetClipboardData(UINT format)
{
    if (format != CF_UNICODETEXT && format != CF_TEXT) {
        return nullptr;
    }
    std::optional<std::wstring> text;
    {
        std::lock_guard lock(clipboardMutex);
        if (!OpenedHere()) {
            return nullptr;
        }
        // A copy, so the mutex is free during a wait for another program. Other threads calling
        // OpenClipboard meanwhile get false at once instead of blocking.
        text = ownText;
    }
    if (!text) {
        if (const std::optional<std::string> other = ReadOtherProgram()) {
            text = Utf8ToWide(*other);
        }
    }
    if (!text) {
        return nullptr;
    }
    HGLOBAL block = nullptr;
    if (format == CF_UNICODETEXT) {
        // The extra character is the ending zero: "ab" takes three characters, 12 bytes when
        // wchar_t has four.
        block = BlockOf(text->c_str(), (text->size() + 1) * sizeof(wchar_t));
    } else {
        const std::string ansi = Convert(WideToUtf8(*text), "GBK", "UTF-8");
        block = BlockOf(ansi.c_str(), ansi.size() + 1);
    }
    // Locked again just to hand the block to the clipboard, which frees it at the close.
    std::lock_guard lock(clipboardMutex);
    givenOut.push_back(block);
    return block;
}

bool IsClipboardFormatAvailable(UINT format)
{
    if (format != CF_UNICODETEXT && format != CF_TEXT) {
        return false;
    }
    {
        // Needs no open clipboard, unlike reading.
        std::lock_guard lock(clipboardMutex);
        if (ownText) {
            return true;
        }
    }
    bool owned = false;
    detail::UseFactsConnection([&](Display* display) {
        // Tests for an owner, not for what it can supply, so GetClipboardData may still return
        // null after a true here.
        owned = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False)) != 0;
    });
    return owned;
}

}  // namespace win32
