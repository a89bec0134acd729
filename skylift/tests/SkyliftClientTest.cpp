// The Skylift client against UpWellPeer: where it sends, the answer rule of its text results with
// their console lines, the download check, the release note, the bond texts and the file MD5.

#include "Console.h"
#include "Loopback.h"
#include "SoapCalls.h"

#include "skylift/Skylift.h"
#include "skylift/sim/UpWellPeer.h"

#include <gtest/gtest.h>

#include <functional>

namespace skylift::testing {
namespace {

using sim::UpWellPeer;
using Reply = UpWellPeer::Reply;
using Text = std::shared_ptr<std::string>;

// Passes the port as text, the form the constructor takes. The client holds only the address, so
// the peer has to stay alive for as long as calls are made.
Skylift clientOf(const UpWellPeer& peer) { return Skylift("127.0.0.1", std::to_string(peer.port())); }

// The call's own result is ignored here; only the head of the recorded request is checked. The
// call runs inside captureConsole so that lines it may print stay out of the test's output.
TEST(SkyliftClient, SendsToTheServicePathAtItsHostAndPort) {
    UpWellPeer peer;
    Text out;
    captureConsole([&] { clientOf(peer).getServerIndexByUser("u", out); });
    // An ASSERT, because the next line indexes the first request and must not run on an empty
    // list.
    ASSERT_EQ(peer.requests().size(), 1u);
    const std::string head = peer.requests()[0].head;
    // rfind with start 0 can only match at the very beginning, so a result of 0 means the head
    // starts with this request line.
    EXPECT_EQ(head.rfind("POST /Upwell/services/UpWellService HTTP/1.1\r\n", 0), 0u) << head;
    // The line breaks on both sides make the match a whole header line, so a longer port or a
    // value inside another header would not pass.
    EXPECT_NE(head.find("\r\nHost: 127.0.0.1:" + std::to_string(peer.port()) + "\r\n"), std::string::npos) << head;
}

// One call under the answer rule: what out held before, what the peer does, and what the caller sees.
struct AnswerRuleCase {
    const char* name;
    // Null stands for a caller that passes an empty pointer; otherwise the case also checks that
    // this very string is kept.
    Text before;
    std::function<void(UpWellPeer&)> arrange;
    std::function<void(Skylift&, Text&)> call;
    std::string after;
    // Compared exactly, so an empty string requires that the call prints nothing.
    std::string console;
};

// Builds fresh strings on every call, which matters because the client assigns into a held string
// and thereby changes the one in the case as well.
std::vector<AnswerRuleCase> answerRuleCases() {
    // The inner lambda captures by value since it runs later, after operation and text have gone
    // out of scope.
    const auto answering = [](const std::string& operation, const std::string& text) {
        return [=](UpWellPeer& peer) { peer.setReturnText(operation, text); };
    };
    // Scripts only request 1, which is enough because each case makes a single call on its own
    // peer.
    const auto faulting = [](UpWellPeer& peer) { peer.script(1, Reply::fault("S:Server", "down")); };
    const auto appInfo = [](Skylift& client, Text& out) { client.getAppUpdateFileInfo("u", "c", "1.0", out); };
    const auto releaseNote = [](Skylift& client, Text& out) { client.getReleaseNote("2.0", out); };
    // The two families differ on failure: the info and server index calls overwrite a held string
    // with "0000", while the release note keeps "x" after a fault and also after an empty text. A
    // release note is decoded from base64, so "5pu05paw" becomes the six UTF-8 bytes e6 9b b4 e6
    // 96 b0. Only the app info call into an empty pointer is expected to print its allocation
    // line.
    return {
        {"app info into an empty pointer", nullptr, answering("getAppUpdateFileInfo", "0001;2.0;a;b;1234"), appInfo,
         "0001;2.0;a;b;1234", "fileinfo dll alloc\n"},
        {"app info into a held string", std::make_shared<std::string>("held"),
         answering("getAppUpdateFileInfo", "0001;2.0;a;b;1234"), appInfo, "0001;2.0;a;b;1234", ""},
        {"update info after a fault", std::make_shared<std::string>("held"), faulting,
         [](Skylift& client, Text& out) { client.getUpdateFileInfo("u", "1.0", out); }, "0000", ""},
        {"server index after a fault", std::make_shared<std::string>("held"), faulting,
         [](Skylift& client, Text& out) { client.getServerIndexByUser("u", out); }, "0000", ""},
        {"release note decoded", nullptr, answering("getReleaseNote", "5pu05paw"), releaseNote, "\xe6\x9b\xb4\xe6\x96\xb0",
         ""},
        {"release note of an empty text", std::make_shared<std::string>("x"), answering("getReleaseNote", ""), releaseNote,
         "x", ""},
        {"release note after a fault", std::make_shared<std::string>("x"), faulting, releaseNote, "x", ""},
    };
}

TEST(SkyliftClient, TextResultsFollowTheAnswerRule) {
    for (const AnswerRuleCase& c : answerRuleCases()) {
        SCOPED_TRACE(c.name);
        UpWellPeer peer;
        c.arrange(peer);
        Skylift client = clientOf(peer);
        // Copies the pointer, not the text, so out and c.before share one string and the identity
        // check below has something to compare.
        Text out = c.before;
        const Console console = captureConsole([&] { c.call(client, out); });
        // A null result would make the next line dereference nothing, so the test stops here
        // instead.
        ASSERT_TRUE(out);
        EXPECT_EQ(*out, c.after);
        if (c.before) {
            EXPECT_EQ(out, c.before) << "the held string is assigned, not replaced";
        }
        EXPECT_EQ(console.out, c.console);
    }
}

// A refused connection must look to the caller just like a fault: the text is "0000". The
// allocation line still appears, since out comes in null and needs a string to hold that answer.
TEST(SkyliftClient, AnUnreachableServiceAnswers0000) {
    const ClosedPort closed;
    Skylift client("127.0.0.1", std::to_string(closed.port()));
    Text out;
    const Console console = captureConsole([&] { client.getAppUpdateFileInfo("u", "c", "1.0", out); });
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, "0000");
    EXPECT_EQ(console.out, "fileinfo dll alloc\n");
}

// "QUJD" alone is a complete group that decodes to "ABC"; the two padding signs after it make the
// whole text invalid. The note must then stay "x", with not even the decodable part stored.
TEST(SkyliftClient, TheReleaseNoteStaysUntouchedByInvalidBase64) {
    UpWellPeer peer;
    peer.setReturnText("getReleaseNote", "QUJD==");
    Text out = std::make_shared<std::string>("x");
    const Console console = captureConsole([&] { clientOf(peer).getReleaseNote("2.0", out); });
    EXPECT_EQ(*out, "x");
    EXPECT_NE(console.out, "") << "the decoder's refusal is printed";
}

// The comparison is exact: "20011" has the accepted code as its prefix and "200" is cut short, and
// both give 0. The peer is given its answer for an MD5 that does not match, so the result depends
// on the answer text alone.
TEST(SkyliftClient, ADownloadIsAcceptedOnlyFor2001) {
    const struct {
        std::string answer;
        int result;
    } cases[] = {{"2001", 1}, {"20011", 0}, {"200", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        UpWellPeer peer;
        peer.setMismatchText(c.answer);
        EXPECT_EQ(clientOf(peer).judgeDownloadIsSuccess("u", "not the package's"), c.result);
        // The MD5 argument goes out unchanged, with no check that it looks like a digest.
        EXPECT_EQ(peer.requests().back().elementText("md5"), "not the package's");
    }
    UpWellPeer peer;
    // A connection closed without an answer also counts as not accepted, so callers see 0 for both
    // a refusal and a lost call.
    peer.script(1, Reply::close());
    EXPECT_EQ(clientOf(peer).judgeDownloadIsSuccess("u", UpWellPeer::md5Hex("")), 0);
}

// Unlike the text results of the service, the digest never goes into the string the caller holds;
// out is pointed at a new one. No peer runs, so the digests must come without a service.
TEST(SkyliftClient, Md5FromFileAlwaysMakesANewString) {
    const TempFolder folder;
    const std::string empty = folder.write("empty.bin", "");
    const std::string text = folder.write("text.bin", "The quick brown fox jumps over the lazy dog");
    Skylift client("127.0.0.1", "1");

    Text out;
    Console console = captureConsole([&] { client.md5FromFile(empty, out); });
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(console.out, "md5 dll alloc\n");

    // A second handle keeps the old string alive, which lets the test see both that out moved away
    // and that the old text was not overwritten.
    const Text held = std::make_shared<std::string>("held");
    out = held;
    console = captureConsole([&] { client.md5FromFile(text, out); });
    EXPECT_EQ(*out, "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_NE(out, held);
    EXPECT_EQ(*held, "held");
    // The allocation line depends on out being null on entry, not on a string being made: one is
    // made here too, silently.
    EXPECT_EQ(console.out, "");

    // A missing file yields an empty text rather than d41d8cd98f00b204e9800998ecf8427e, the digest
    // of zero bytes, so a caller can tell it from an empty file.
    out.reset();
    console = captureConsole([&] { client.md5FromFile(folder.path() + "/missing.bin", out); });
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, "");
    EXPECT_EQ(console.out, "md5 dll alloc\n");
}

TEST(SkyliftClient, Md5FromFileReadsFilesLargerThanItsPieces) {
    const TempFolder folder;
    std::string bytes;
    for (int i = 0; i < 1500; ++i) {
        // Multiplying by 7 and keeping the low byte runs through all 256 values before repeating,
        // zero bytes included, so stopping at a zero or repeating a piece would change the digest.
        bytes += static_cast<char>(i * 7);
    }
    Text out;
    captureConsole([&] { Skylift("127.0.0.1", "1").md5FromFile(folder.write("big.bin", bytes), out); });
    EXPECT_EQ(*out, UpWellPeer::md5Hex(bytes));
}

// Walks through the result codes in turn: -1 for a null buffer, -3 for a failed call, 0 for an
// empty text and -2 for a text that is not valid base64.
TEST(SkyliftClient, ConvertedBondTextsAnswerTheirCodes) {
    UpWellPeer peer;
    Skylift client = clientOf(peer);
    EXPECT_EQ(client.getConvertedBondInfo(nullptr), -1);
    // The null check comes before any traffic, which is also why the scripted faults below start
    // at request 1.
    EXPECT_TRUE(peer.requests().empty());

    peer.script(1, Reply::fault("S:Server", "down"));
    // The size call and the info call each send a request of their own, so each needs its own
    // fault.
    peer.script(2, Reply::fault("S:Server", "down"));
    char buffer[8] = "unset";
    EXPECT_EQ(client.getConvertedBondDataSize(), -3);
    EXPECT_EQ(client.getConvertedBondInfo(buffer), -3);

    peer.setReturnText("getConvertedBondInfo", "");
    EXPECT_EQ(client.getConvertedBondDataSize(), 0);
    EXPECT_EQ(client.getConvertedBondInfo(buffer), 0);

    // The space inside the text is enough to make the decoder refuse it.
    peer.setReturnText("getConvertedBondInfo", "QU JD");
    captureConsole([&] {
        EXPECT_EQ(client.getConvertedBondDataSize(), -2);
        EXPECT_EQ(client.getConvertedBondInfo(buffer), -2);
    });
    // None of the failing or empty calls may have written to the buffer.
    EXPECT_STREQ(buffer, "unset");
    EXPECT_EQ(peer.requests().back().elementText("id"), "");
}

// getConvertedBondDataSize records the size that later bounds the copy, so it has to run before
// the buffer is filled. "QUJD" decodes to 3 bytes, and the info call writes those plus a
// terminating zero: the buffer needs the recorded size plus one.
TEST(SkyliftClient, ConvertedBondInfoCopiesNoMoreThanTheRecordedSize) {
    UpWellPeer peer;
    Skylift client = clientOf(peer);
    peer.setReturnText("getConvertedBondInfo", "QUJD");
    ASSERT_EQ(client.getConvertedBondDataSize(), 3);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(client.getConvertedBondInfo(buffer), 3);
    EXPECT_EQ(std::string(buffer, 4), std::string("ABC\0", 4));

    // This text decodes to 4 bytes, "ABCD", against the recorded 3. The call answers 1 and the
    // fourth byte of the buffer stays zero, so the D is never written.
    peer.setReturnText("getConvertedBondInfo", "QUJDRA==");
    EXPECT_EQ(client.getConvertedBondInfo(buffer), 1);
    EXPECT_EQ(std::string(buffer, 4), std::string("ABC\0", 4));
}

// The decoded UTF-8 has a space after the first name and a tab after the second, so both
// characters must separate names.
TEST(SkyliftClient, TheBondNameListReplacesTheHeldNames) {
    UpWellPeer peer;
    peer.setReturnText("getTheBondNameList", "5Zu95YC6IOS8geWAugnovazlgLo=");
    auto held = std::make_shared<std::vector<std::wstring>>(std::vector<std::wstring>{L"old"});
    auto out = held;
    clientOf(peer).getTheBondNameList("20240102", out);
    // The vector is refilled in place: "old" is gone, and every holder of the same pointer sees
    // the new names.
    EXPECT_EQ(out, held);
    EXPECT_EQ(*out, (std::vector<std::wstring>{L"国债", L"企债", L"转债"}));
    EXPECT_EQ(peer.requests().back().elementText("date"), "20240102");

    std::shared_ptr<std::vector<std::wstring>> fresh;
    clientOf(peer).getTheBondNameList("20240102", fresh);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->size(), 3u);
}

// The first piece is a three-byte sequence cut after two bytes, and ff and fe never occur in
// UTF-8. The list is emptied here, whereas a failed call or refused base64 keeps the old names;
// the message goes to the error stream only.
TEST(SkyliftClient, InvalidUtf8InTheBondListGivesNoNames) {
    UpWellPeer peer;
    peer.setReturnText("getTheBondNameList", UpWellPeer::base64("\xe5\x9b \xff\xfe"));
    auto out = std::make_shared<std::vector<std::wstring>>(std::vector<std::wstring>{L"old"});
    const Console console = captureConsole([&] { clientOf(peer).getTheBondNameList("d", out); });
    EXPECT_TRUE(out->empty());
    EXPECT_NE(console.err, "");
    EXPECT_EQ(console.out, "");
}

// A fault, an empty text and a lone padding sign all keep the old names, so a caller cannot tell
// an empty list from a failed call by looking at out.
TEST(SkyliftClient, BondListFailuresLeaveOutUntouched) {
    UpWellPeer peer;
    peer.script(1, Reply::fault("S:Server", "down"));
    auto out = std::make_shared<std::vector<std::wstring>>(std::vector<std::wstring>{L"old"});
    clientOf(peer).getTheBondNameList("d", out);
    EXPECT_EQ(*out, std::vector<std::wstring>{L"old"});

    peer.setReturnText("getTheBondNameList", "");
    clientOf(peer).getTheBondNameList("d", out);
    EXPECT_EQ(*out, std::vector<std::wstring>{L"old"});

    peer.setReturnText("getTheBondNameList", "=");
    captureConsole([&] { clientOf(peer).getTheBondNameList("d", out); });
    EXPECT_EQ(*out, std::vector<std::wstring>{L"old"});
}

}  // namespace
}  // namespace skylift::testing
