/*
 * Feeds given bytes to the SOAP runtime as if they were a service's answer and has one operation's
 * reader parse them. An AnswerBytes must be attached to the proxy before receiveAnswer() reads
 * from it, and pick selects the reader from a fixed table.
 */
#include "SoapAnswers.h"

#include <algorithm>
#include <cstring>

namespace skylift::fuzz {

namespace {

using Proxy = UpWellServiceSoapBindingProxy;

// Wraps a recv_ member with its own response type into a plain function, so that all fit one
// table.
template <class Response, int (Proxy::*receive)(Response&)>
int receiveWith(Proxy& proxy) {
    Response response;
    return (proxy.*receive)(response);
}

struct Operation {
    const char* name;
    int (*receive)(Proxy&);
};

// The order gives pick its meaning; moving an entry makes existing inputs select another
// operation.
constexpr Operation operations[operationCount] = {
    {"getAppUpdateFileInfo", receiveWith<_ns1__getAppUpdateFileInfoResponse, &Proxy::recv_getAppUpdateFileInfo>},
    {"getConvertedBondInfo", receiveWith<_ns1__getConvertedBondInfoResponse, &Proxy::recv_getConvertedBondInfo>},
    {"getTheBondNameList", receiveWith<_ns1__getTheBondNameListResponse, &Proxy::recv_getTheBondNameList>},
    {"getServerIndexByUser", receiveWith<_ns1__getServerIndexByUserResponse, &Proxy::recv_getServerIndexByUser>},
    {"judgeDownloadIsSuccess", receiveWith<_ns1__judgeDownloadIsSuccessResponse, &Proxy::recv_judgeDownloadIsSuccess>},
    {"downLoadLargeFile", receiveWith<_ns1__downLoadLargeFileResponse, &Proxy::recv_downLoadLargeFile>},
    {"getUpdateFileInfo", receiveWith<_ns1__getUpdateFileInfoResponse, &Proxy::recv_getUpdateFileInfo>},
    {"getReleaseNote", receiveWith<_ns1__getReleaseNoteResponse, &Proxy::recv_getReleaseNote>},
    {"downLoadFile", receiveWith<_ns1__downLoadFileResponse, &Proxy::recv_downLoadFile>},
};

}  // namespace

// A pick of 11 gives 11 % 9 = 2, getTheBondNameList.
const char* operationName(std::uint8_t pick) { return operations[pick % operationCount].name; }

int receiveAnswer(Proxy& proxy, std::uint8_t pick) { return operations[pick % operationCount].receive(proxy); }

AnswerBytes::AnswerBytes(Proxy& proxy, const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {
    // The runtime keeps this address for feed(), so the object must stay in place while the proxy
    // reads.
    proxy.user = this;
    proxy.frecv = feed;
}

std::size_t AnswerBytes::feed(struct soap* context, char* buffer, std::size_t length) {
    AnswerBytes& bytes = *static_cast<AnswerBytes*>(context->user);
    // Ten bytes read four at a time come as 4, 4, 2 and then 0, which the runtime takes as the end
    // of input.
    const std::size_t count = std::min(length, bytes.size_);
    std::memcpy(buffer, bytes.data_, count);
    bytes.data_ += count;
    bytes.size_ -= count;
    return count;
}

}  // namespace skylift::fuzz
