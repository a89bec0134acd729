/*
 * Makes single SOAP calls through a proxy that lives for one call, and builds the HTTP answers a
 * scripted peer can send back. Each call function fills a request, runs the operation and copies
 * the code, the returned fields and the error report into a plain struct before the proxy goes out
 * of scope. The answer builders only join text around the given content, so malformed content
 * passes through to the proxy under test.
 */
#include "SoapCalls.h"

#include "skylift/sim/UpWellPeer.h"

#include <cstdio>
#include <cstdlib>

namespace skylift::testing {

// The runtime prints to a FILE, so the report is caught in a memory stream.
std::string faultReport(ServiceProxy& proxy) {
    char* text = nullptr;
    std::size_t length = 0;
    FILE* stream = open_memstream(&text, &length);
    proxy->soap_print_fault(stream);
    // Closing flushes the stream; text and length are final only afterwards. The buffer then
    // belongs to the caller, which frees it after copying.
    std::fclose(stream);
    std::string report(text, length);
    std::free(text);
    return report;
}

// The operation name yields both element names, with "Response" outside and "Return" inside.
std::string returnAnswer(const std::string& operation, const std::string& returnContent) {
    return sim::UpWellPeer::httpAnswer(sim::UpWellPeer::envelope("<u:" + operation + "Response><u:" + operation +
                                                                 "Return>" + returnContent + "</u:" + operation +
                                                                 "Return></u:" + operation + "Response>"));
}

std::string chunkAnswer(const std::string& beanContent) {
    return sim::UpWellPeer::httpAnswer(sim::UpWellPeer::envelope(
        "<u:downLoadLargeFileResponse><u:downLoadLargeFileReturn xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">" + beanContent +
        "</u:downLoadLargeFileReturn></u:downLoadLargeFileResponse>"));
}

TextCall getAppUpdateFileInfo(const std::string& endpoint, const std::string& userID, const std::string& clientID,
                              const std::string& versionNo) {
    ServiceProxy proxy(endpoint);
    _ns1__getAppUpdateFileInfo request;
    request.userID = userID;
    request.clientID = clientID;
    request.versionNo = versionNo;
    _ns1__getAppUpdateFileInfoResponse response;
    TextCall call;
    call.code = proxy->getAppUpdateFileInfo(&request, response);
    // Copied whatever the code is; after a failure it holds whatever the response was left with,
    // often nothing.
    call.text = response.getAppUpdateFileInfoReturn;
    call.report = faultReport(proxy);
    return call;
}

TextCall judgeDownloadIsSuccess(const std::string& endpoint, const std::string& md5, const std::string& userID) {
    ServiceProxy proxy(endpoint);
    _ns1__judgeDownloadIsSuccess request;
    request.userID = userID;
    request.md5 = md5;
    _ns1__judgeDownloadIsSuccessResponse response;
    TextCall call;
    call.code = proxy->judgeDownloadIsSuccess(&request, response);
    call.text = response.judgeDownloadIsSuccessReturn;
    call.report = faultReport(proxy);
    return call;
}

ChunkCall downLoadLargeFile(const std::string& endpoint, const std::string& versionNo, long long position) {
    ServiceProxy proxy(endpoint);
    _ns1__downLoadLargeFile request;
    request.versionNo = versionNo;
    request.position = position;
    _ns1__downLoadLargeFileResponse response;
    ChunkCall call;
    call.code = proxy->downLoadLargeFile(&request, response);
    // A missing bean is a null pointer and leaves the defaults of ChunkCall in place.
    if (const ns1__DownInfoBean* bean = response.downLoadLargeFileReturn) {
        call.bean = true;
        call.bEof = bean->bEof;
        // The buffer is a pointer of its own, so null stays distinct from an empty text.
        if (bean->buffer) {
            call.buffer = *bean->buffer;
        }
        call.readSize = bean->readSize;
    }
    // Taken while the proxy still exists, since it keeps the state of its last call.
    call.report = faultReport(proxy);
    return call;
}

}  // namespace skylift::testing
