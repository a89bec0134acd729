// How the helper's proxy reads answers: text characters back to bytes, the answer and chunk
// elements in their many legal and illegal forms, and the HTTP framings of an answer.

#include "SoapCalls.h"

#include "skylift/sim/UpWellPeer.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace skylift::testing {
namespace {

using sim::UpWellPeer;

// Fixes the operation to the one textFrom calls; an answer for another operation would not be
// taken as its response.
std::string textAnswer(const std::string& returnContent) {
    return returnAnswer("getAppUpdateFileInfo", returnContent);
}

// Runs one call against a peer of its own that sends the given bytes as they are, so malformed or
// unusual answers reach the proxy unaltered. The outcome is copied into the TextCall before the
// peer goes away.
TextCall textFrom(const std::string& answer) {
    UpWellPeer peer;
    peer.script(1, UpWellPeer::Reply::raw(answer));
    return getAppUpdateFileInfo(peer.endpoint());
}

// The counterpart of textFrom for downLoadLargeFile; the answer must be for that operation.
ChunkCall chunkFrom(const std::string& answer) {
    UpWellPeer peer;
    peer.script(1, UpWellPeer::Reply::raw(answer));
    return downLoadLargeFile(peer.endpoint());
}

// Each character becomes one byte holding its low eight bits. The UTF-8 pair c3 a9 is U+00E9 and
// gives e9; c5 81 is U+0141, and 0x141 cut to eight bits is 0x41, the letter A. Characters above
// U+00FF therefore lose information on the way. The third answer declares iso-8859-1, where e9 and
// ff are already whole characters and pass through.
TEST(SoapAnswer, CharactersBecomeBytesOneByOne) {
    const struct {
        const char* name;
        std::string answer;
        std::string bytes;
    } cases[] = {
        {"U+00E9", textAnswer("\xc3\xa9"), "\xe9"},
        {"U+0141 keeps its low eight bits", textAnswer("\xc5\x81"), "\x41"},
        {"iso-8859-1 bytes are read as they are",
         UpWellPeer::httpAnswer("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
                                "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:u=\"" +
                                UpWellPeer::serviceNamespace() +
                                "\"><S:Body><u:getAppUpdateFileInfoResponse><u:getAppUpdateFileInfoReturn>\xe9\xff"
                                "</u:getAppUpdateFileInfoReturn></u:getAppUpdateFileInfoResponse></S:Body></S:Envelope>"),
         "\xe9\xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextCall call = textFrom(c.answer);
        EXPECT_EQ(call.code, 0) << call.report;
        EXPECT_EQ(call.text, c.bytes);
    }
}

// The children may come in any order with unknown ones between them, but a declared type has to
// fit the field. bEof takes int and the narrower short and byte and refuses long, even though the
// value 1 would fit; readSize takes integer.
TEST(SoapAnswer, ChunkElementsInAnyOrderAndOfTheirTypesOnly) {
    const std::string buffer = "<u:buffer>AQIDBA==</u:buffer>";
    // The refused beans hold just the offending element. Absent elements are no error in
    // themselves, so code 4 can only come from the type or the value. 4294967296 is 2 to the power
    // 32, the first value whose low 32 bits would wrap to 0.
    const struct {
        const char* name;
        std::string bean;
        int code;
    } cases[] = {
        {"readSize, buffer, bEof", "<u:readSize>4</u:readSize>" + buffer + "<u:bEof>1</u:bEof>", 0},
        {"an unknown child among them",
         "<u:bEof>1</u:bEof><u:extra><u:deeper>x</u:deeper></u:extra>" + buffer + "<u:readSize>4</u:readSize>", 0},
        {"bEof typed xsd:int", "<u:bEof xsi:type=\"xsd:int\">1</u:bEof>" + buffer + "<u:readSize>4</u:readSize>", 0},
        {"bEof typed xsd:short", "<u:bEof xsi:type=\"xsd:short\">1</u:bEof>" + buffer + "<u:readSize>4</u:readSize>", 0},
        {"bEof typed xsd:byte", "<u:bEof xsi:type=\"xsd:byte\">1</u:bEof>" + buffer + "<u:readSize>4</u:readSize>", 0},
        {"readSize typed xsd:integer",
         "<u:bEof>1</u:bEof>" + buffer + "<u:readSize xsi:type=\"xsd:integer\">4</u:readSize>", 0},
        {"bEof typed xsd:long", "<u:bEof xsi:type=\"xsd:long\">1</u:bEof>", 4},
        {"bEof typed xsd:string", "<u:bEof xsi:type=\"xsd:string\">1</u:bEof>", 4},
        {"bEof not a number", "<u:bEof>x1</u:bEof>", 4},
        {"bEof past 32 bits", "<u:bEof>4294967296</u:bEof>", 4},
        {"readSize typed xsd:string", "<u:readSize xsi:type=\"xsd:string\">4</u:readSize>", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChunkCall call = chunkFrom(chunkAnswer(c.bean));
        ASSERT_EQ(call.code, c.code) << call.report;
        // After a failed call the bean's contents are not specified, so they are checked for code
        // 0 alone.
        if (c.code == 0) {
            ASSERT_TRUE(call.bean);
            EXPECT_EQ(call.bEof, 1);
            // The proxy hands the buffer over still in base64; decoding is left to the caller. The
            // text stands for the 4 bytes 01 02 03 04, in agreement with readSize.
            EXPECT_EQ(call.buffer, "AQIDBA==");
            EXPECT_EQ(call.readSize, 4);
        }
    }
}

// An absent part is not an error: the call succeeds, so callers must look at the values and not
// only at the code.
TEST(SoapAnswer, MissingPartsLeaveTheirDefaults) {
    const TextCall noText = textFrom(UpWellPeer::httpAnswer(
        UpWellPeer::envelope("<u:getAppUpdateFileInfoResponse></u:getAppUpdateFileInfoResponse>")));
    EXPECT_EQ(noText.code, 0) << noText.report;
    EXPECT_EQ(noText.text, "");

    // A response element without its return element leaves a null bean pointer, which ChunkCall
    // shows as bean being false.
    const ChunkCall noBean = chunkFrom(
        UpWellPeer::httpAnswer(UpWellPeer::envelope("<u:downLoadLargeFileResponse/>")));
    EXPECT_EQ(noBean.code, 0) << noBean.report;
    EXPECT_FALSE(noBean.bean);

    // A nil buffer stays apart from an empty one, hence the optional without a value. readSize is
    // left out altogether and comes back as the bean's own default of 0, because downLoadLargeFile
    // copies it from the bean.
    const ChunkCall nilBuffer = chunkFrom(chunkAnswer("<u:bEof>0</u:bEof><u:buffer xsi:nil=\"true\"/>"));
    EXPECT_EQ(nilBuffer.code, 0) << nilBuffer.report;
    ASSERT_TRUE(nilBuffer.bean);
    EXPECT_FALSE(nilBuffer.buffer.has_value());
    EXPECT_EQ(nilBuffer.readSize, 0);
}

// Prefixes are free as long as they are bound to the right namespace value: the first answer uses
// no prefix at all. The same local names under another namespace are not recognised, and the call
// ends with code 200 instead of 0.
TEST(SoapAnswer, NamespacesAreMatchedByValue) {
    const TextCall defaultNamespace = textFrom(UpWellPeer::httpAnswer(UpWellPeer::envelope(
        "<getAppUpdateFileInfoResponse xmlns=\"" + UpWellPeer::serviceNamespace() +
        "\"><getAppUpdateFileInfoReturn>plain</getAppUpdateFileInfoReturn></getAppUpdateFileInfoResponse>")));
    EXPECT_EQ(defaultNamespace.code, 0) << defaultNamespace.report;
    EXPECT_EQ(defaultNamespace.text, "plain");

    const TextCall otherValue = textFrom(UpWellPeer::httpAnswer(UpWellPeer::envelope(
        "<v:getAppUpdateFileInfoResponse xmlns:v=\"urn:elsewhere\"><v:getAppUpdateFileInfoReturn>x"
        "</v:getAppUpdateFileInfoReturn></v:getAppUpdateFileInfoResponse>")));
    EXPECT_EQ(otherValue.code, 200);

    // The SOAP 1.2 envelope namespace is taken as well, although the other answers in these tests
    // use 1.1.
    const TextCall soap12 = textFrom(UpWellPeer::httpAnswer(
        "<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:u=\"" +
        UpWellPeer::serviceNamespace() +
        "\"><env:Body><u:getAppUpdateFileInfoResponse><u:getAppUpdateFileInfoReturn>v12"
        "</u:getAppUpdateFileInfoReturn></u:getAppUpdateFileInfoResponse></env:Body></env:Envelope>"));
    EXPECT_EQ(soap12.code, 0) << soap12.report;
    EXPECT_EQ(soap12.text, "v12");
}

// Nothing in the proxy handles the session header, so marking it as mandatory makes the call fail
// with 8, even though the body holds a good answer. SOAP 1.1 writes the flag as 1; "true" has the
// same effect, and "0" lets the header be ignored.
TEST(SoapAnswer, HeaderChildrenThatMustBeUnderstoodFailTheCall) {
    const struct {
        const char* mustUnderstand;
        int code;
    } cases[] = {{"1", 8}, {"true", 8}, {"0", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mustUnderstand);
        // Written out by hand because the header has to stand before the Body, and the attribute
        // has to carry the envelope's own prefix to count.
        const std::string answer =
            "<?xml version=\"1.0\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:u=\"" +
            UpWellPeer::serviceNamespace() + "\"><S:Header><u:session S:mustUnderstand=\"" + c.mustUnderstand +
            "\">s1</u:session></S:Header><S:Body><u:getAppUpdateFileInfoResponse><u:getAppUpdateFileInfoReturn>ok"
            "</u:getAppUpdateFileInfoReturn></u:getAppUpdateFileInfoResponse></S:Body></S:Envelope>";
        const TextCall call = textFrom(UpWellPeer::httpAnswer(answer));
        EXPECT_EQ(call.code, c.code) << call.report;
        if (c.code == 0) {
            EXPECT_EQ(call.text, "ok");
        }
    }
}

// A reader that recursed once per level would need 200000 stack frames, about 20 MB at only 100
// bytes each. The element after the nest must still be found, which also shows that skipping ends
// at the matching closing tag.
TEST(SoapAnswer, DeeplyNestedUnknownElementsAreSkipped) {
    constexpr int depth = 200000;
    std::string nested;
    nested.reserve(depth * 9);
    for (int level = 0; level < depth; ++level) {
        nested += "<u:n>";
    }
    // As many closing tags as opening ones, so the return element that follows is again a direct
    // child of the response.
    for (int level = 0; level < depth; ++level) {
        nested += "</u:n>";
    }
    const TextCall call = textFrom(UpWellPeer::httpAnswer(UpWellPeer::envelope(
        "<u:getAppUpdateFileInfoResponse>" + nested +
        "<u:getAppUpdateFileInfoReturn>after</u:getAppUpdateFileInfoReturn></u:getAppUpdateFileInfoResponse>")));
    EXPECT_EQ(call.code, 0) << call.report;
    EXPECT_EQ(call.text, "after");
}

// The same body is sent in three framings: after an interim answer that must be passed over,
// without a length so that the closing connection marks its end, and in two chunks closed by a
// chunk of size zero.
TEST(SoapAnswer, HttpFramingsOfTheAnswerAreRead) {
    const std::string body = UpWellPeer::envelope(
        "<u:getAppUpdateFileInfoResponse><u:getAppUpdateFileInfoReturn>framed"
        "</u:getAppUpdateFileInfoReturn></u:getAppUpdateFileInfoResponse>");
    const std::size_t half = body.size() / 2;
    char chunkSizes[64];
    // Chunk sizes are written in hexadecimal without a prefix: a half of 500 bytes becomes "1f4".
    std::snprintf(chunkSizes, sizeof chunkSizes, "%zx", half);
    // Copied out at once, since the buffer is reused for the second size.
    const std::string firstSize = chunkSizes;
    // Takes the remainder and not half again: a body of 501 bytes splits into 250 and 251, and a
    // second 250 would cut off its last byte.
    std::snprintf(chunkSizes, sizeof chunkSizes, "%zx", body.size() - half);
    const std::string secondSize = chunkSizes;
    const struct {
        const char* name;
        std::string answer;
    } cases[] = {
        {"an interim 100 Continue", "HTTP/1.1 100 Continue\r\n\r\n" + UpWellPeer::httpAnswer(body)},
        {"HTTP/1.0 read to the close", "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n" + body},
        {"a chunked body", "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n" +
                               firstSize + "\r\n" + body.substr(0, half) + "\r\n" + secondSize + "\r\n" +
                               body.substr(half) + "\r\n0\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextCall call = textFrom(c.answer);
        EXPECT_EQ(call.code, 0) << call.report;
        EXPECT_EQ(call.text, "framed");
    }
}

}  // namespace
}  // namespace skylift::testing
