// Writes the seed corpus of the envelope fuzz target into the folder given: envelopes of
// random and default records of every class, each to be read both ways (flat buffer and
// small blocks), a run of several envelopes, and a few hostile ones (a crafted count,
// records nested past the depth limit, an unknown tag, an unknown type).

#include "BinaryBytes.h"
#include "CatalogueIndex.h"
#include "RecordSamples.h"
#include "SeedFolder.h"

#include <recorda/recorda.h>

#include <boost/make_shared.hpp>

#include <string>

namespace {

using namespace rqservice;
using google::protobuf::io::CodedOutputStream;
using testing::bytesWritten;
using testing::envelopeOf;

// The first byte chooses how the target reads the rest: odd a flat buffer, even small blocks.
void save(fuzz::SeedFolder& folder, const std::string& name, const std::string& envelopes) {
    folder.save(name + "-flat.bin", '\x01' + envelopes);
    folder.save(name + "-blocks.bin", '\x0E' + envelopes);
}

std::string varint(std::uint32_t value) {
    return bytesWritten([&](CodedOutputStream* out) { out->WriteVarint32(value); });
}

std::string framed(const std::string& bytes) { return varint(static_cast<std::uint32_t>(bytes.size())) + bytes; }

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

// A list record whose order parameters claim a million entries and hold two.
std::string craftedCount() {
    const IFieldParse* params = CCodeOrderParamList::s_desc->fields().begin()->second->parser();
    const std::string level = varint(static_cast<std::uint32_t>(params->getTag())) + varint(1000000) +
                              bytesWritten([](CodedOutputStream* out) {
                                  CCodeOrderParam().encode(out);
                                  CCodeOrderParam().encode(out);
                              });
    return framed(varint(533) + framed(level));
}

}  // namespace

int main(int argc, char** argv) {
    return fuzz::writeSeeds(argc, argv, [](fuzz::SeedFolder& folder) {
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
            save(folder, std::string(entry.className) + "-default",
                 envelopeOf(*TypeManager::instance()->create(entry.typeId)));
        }
        save(folder, "run", run);
        save(folder, "crafted-count", craftedCount());
        save(folder, "deep-records", nestedPermissions(recorda::maxNestingDepth + 4));
        CStockInfo stock;
        stock.m_strCode = "abc";
        const std::string code = "\x92\x04\x03" "abc";
        save(folder, "unknown-tag", framed("\xF5\x03" + framed(code + "\xF8\x07\x01")) + envelopeOf(stock));
        save(folder, "unknown-type", framed("\xB9\x60\x01\x02\x03") + envelopeOf(stock));
    });
}
