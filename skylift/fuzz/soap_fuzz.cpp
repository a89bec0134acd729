// Fuzz target of the update service's answers: the first byte picks an operation, the rest is a
// whole HTTP answer that its recv_ form reads, head, body and envelope, from a helper-made proxy.

#include "SoapAnswers.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // Never dialled: the answer comes through the frecv hook.
    skylift::ServiceProxy proxy("http://127.0.0.1:9/Upwell/services/UpWellService");
    const skylift::fuzz::AnswerBytes answer(*proxy, data + 1, size - 1);
    skylift::fuzz::receiveAnswer(*proxy, data[0]);
    return 0;
}
