// Fuzz target of the tagged envelope reader: arbitrary bytes are read as a run of envelopes,
// through a flat buffer (a stream with a limit) or a stream of small blocks (none), as the
// first byte says. Every record read is written again, which must take byteSize() bytes and
// read back, whole and unfailed, to a record that writes the same bytes.

#include "BinaryBytes.h"
#include "registration/regist.h"

#include <recorda/recorda.h>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using google::protobuf::io::ArrayInputStream;
using google::protobuf::io::CodedInputStream;
using rqservice::IData;
using rqservice::IDataPtr;
using rqservice::testing::envelopeOf;

// The largest single allocation made while an input is read, reported when the run ends.
std::atomic<bool> reading{false};
std::atomic<std::size_t> largestAllocation{0};

void onMalloc(const volatile void*, std::size_t size) {
    if (reading.load(std::memory_order_relaxed) && size > largestAllocation.load(std::memory_order_relaxed)) {
        largestAllocation.store(size, std::memory_order_relaxed);
    }
}

void onFree(const volatile void*) {}

void reportLargestAllocation() {
    std::fprintf(stderr, "largest allocation while reading an input: %zu bytes\n", largestAllocation.load());
}

[[noreturn]] void fail(const char* what, const std::string& bytes) {
    std::fprintf(stderr, "%s (envelope of %zu bytes)\n", what, bytes.size());
    std::abort();
}

void expectStable(const IData& record) {
    const std::string written = envelopeOf(record);
    if (static_cast<int>(written.size()) != record.byteSize()) {
        fail("byteSize() differs from the bytes encode() writes", written);
    }
    CodedInputStream in(reinterpret_cast<const std::uint8_t*>(written.data()), static_cast<int>(written.size()));
    const IDataPtr again = rqservice::readRecord(&in);
    if (!again || rqservice::readFailed(&in) || in.CurrentPosition() != static_cast<int>(written.size())) {
        fail("a record written again does not read back whole", written);
    }
    if (envelopeOf(*again) != written) {
        fail("a record read back does not write the same bytes", written);
    }
}

// Envelopes one after another until the input ends, which fails the read that meets it.
void readEnvelopes(CodedInputStream* in) {
    for (int count = 0; count < 16; ++count) {
        if (const IDataPtr record = rqservice::readRecord(in)) {
            expectStable(*record);
        }
        if (rqservice::readFailed(in)) {
            return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        rqservice::regist_StructsBase();
        rqservice::regist_RQServiceCommon();
        __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
        std::atexit(reportLargestAllocation);
        return true;
    }();
    (void)ready;
    if (size == 0) {
        return 0;
    }
    reading = true;
    const std::uint8_t* input = data + 1;
    const int length = static_cast<int>(size - 1);
    if (data[0] & 1) {
        CodedInputStream in(input, length);
        readEnvelopes(&in);
    } else {
        ArrayInputStream source(input, length, 1 + (data[0] >> 1));
        CodedInputStream in(&source);
        readEnvelopes(&in);
    }
    reading = false;
    return 0;
}
