// Writes the seed corpus of the envelope fuzz target into the folder given: envelopes of
// random records of every class, read both ways (flat buffer and small blocks), a run of
// several envelopes, and a few hostile ones (a crafted count, records nested past the depth
// limit, an unknown tag, an unknown type).

#include "CatalogueIndex.h"
#include "RecordSamples.h"
#include "records/Records.h"
#include "registration/regist.h"

#include <recorda/recorda.h>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <boost/make_shared.hpp>

#include <fstream>
#include <functional>
#include <iostream>
#include <string>

namespace {

using namespace rqservice;
using google::protobuf::io::CodedOutputStream;
using google::protobuf::io::StringOutputStream;

int written = 0;

// The first byte chooses how the target reads the rest: odd a flat buffer, even small blocks.
void save(const std::string& folder, const std::string& name, const std::string& envelopes) {
    for (const char mode : {'\x01', '\x0E'}) {
        std::ofstream out(folder + "/" + name + (mode == '\x01' ? "-flat" : "-blocks") + ".bin", std::ios::binary);
        out.put(mode);
        out.write(envelopes.data(), static_cast<std::streamsize>(envelopes.size()));
        ++written;
    }
}

std::string bytesOf(const std::function<void(CodedOutputStream*)>& write) {
    std::string bytes;
    {
        StringOutputStream sink(&bytes);
        CodedOutputStream out(&sink);
        write(&out);
    }
    return bytes;
}

std::string envelopeOf(const IData& record) {
    return bytesOf([&](CodedOutputStream* out) { record.encode(out); });
}

// A permission record holding one like it through its IDataPtr vector, levels deep.
std::string nestedPermissions(int levels) {
    boost::shared_ptr<CGlobalFeaturePermissionInfoV2> outer;
    for (int level = 0; level < levels; ++level) {
        auto next = boost::make_shared<CGlobalFeaturePermissionInfoV2>();
        if (outer) {
            next->m_pInstitutionRequiredInfo = {outer};
        }
        outer = next;
    }
    return envelopeOf(*outer);
}

std::string varint(std::uint32_t value) {
    return bytesOf([&](CodedOutputStream* out) { out->WriteVarint32(value); });
}

std::string framed(const std::string& bytes) { return varint(static_cast<std::uint32_t>(bytes.size())) + bytes; }

// A list record whose order parameters claim a million entries and hold two.
std::string craftedCount() {
    const IFieldParse* params = CCodeOrderParamList::s_desc->fields().begin()->second->parser();
    const std::string level = varint(static_cast<std::uint32_t>(params->getTag())) + varint(1000000) +
                              bytesOf([](CodedOutputStream* out) {
                                  CCodeOrderParam().encode(out);
                                  CCodeOrderParam().encode(out);
                              });
    return framed(varint(533) + framed(level));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <seed folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    regist_StructsBase();
    regist_RQServiceCommon();
    std::string run;
    for (const testing::CatalogueClass& entry : testing::catalogueClasses()) {
        for (unsigned sample = 0; sample < 3; ++sample) {
            testing::RecordFiller filler(sample * 104729u + static_cast<unsigned>(entry.typeId));
            const std::string envelope = envelopeOf(*filler.make(entry.typeId, 1));
            save(folder, std::string(entry.className) + "-" + std::to_string(sample), envelope);
            if (sample == 0 && run.size() < 2048) {
                run += envelope;
            }
        }
        save(folder, std::string(entry.className) + "-default", envelopeOf(*TypeManager::instance()->create(entry.typeId)));
    }
    save(folder, "run", run);
    save(folder, "crafted-count", craftedCount());
    save(folder, "deep-records", nestedPermissions(recorda::maxNestingDepth + 4));
    CStockInfo stock;
    stock.m_strCode = "abc";
    save(folder, "unknown-tag", std::string("\x0C\xF5\x03\x09\x92\x04\x03\x61\x62\x63\xF8\x07\x01", 13) + envelopeOf(stock));
    save(folder, "unknown-type", std::string("\x05\xB9\x60\x01\x02\x03", 6) + envelopeOf(stock));
    std::cout << written << " seeds in " << folder << '\n';
    return 0;
}
