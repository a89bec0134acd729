// Writes the seed corpus of the BSON fuzz target into the folder given: random records of
// every class in both forms, so that mutations start from documents the type mark opens,
// and a few hostile documents (a huge array index, deep nesting).

#include "CatalogueIndex.h"
#include "RecordSamples.h"
#include "SeedFolder.h"

#include <recorda/recorda.h>

#include <string>

namespace {

using namespace rqservice;

void save(fuzz::SeedFolder& folder, const std::string& name, const bson::bo& document) {
    folder.save(name + ".bson", std::string(document.objdata(), static_cast<std::size_t>(document.objsize())));
}

bson::bo byIndexKey(const IData& record) {
    bson::BSONObjBuilder builder;
    record.appendElements_v2(builder);
    return builder.obj();
}

// A record of the type holding an IDataPtr vector, nested levels deep through it.
bson::bo nestedRecords(int levels) {
    bson::bo nested;
    for (int level = 0; level < levels; ++level) {
        bson::BSONObjBuilder builder;
        builder.append(recorda::typeMarkByIndexKey, 17001);
        builder.appendArray("30", BSON("0" << nested));
        nested = builder.obj();
    }
    return nested;
}

bson::bo deepDocument(int levels) {
    bson::bo nested;
    for (int level = 0; level < levels; ++level) {
        nested = BSON("a" << nested);
    }
    return BSON(recorda::typeMarkByMemberName << 534 << "m_extraData" << nested);
}

}  // namespace

int main(int argc, char** argv) {
    return fuzz::writeSeeds(argc, argv, [](fuzz::SeedFolder& folder) {
        for (const testing::CatalogueClass& entry : testing::catalogueClasses()) {
            for (unsigned sample = 0; sample < 3; ++sample) {
                testing::RecordFiller filler(sample * 104729u + static_cast<unsigned>(entry.typeId));
                const IDataPtr record = filler.make(entry.typeId, 1);
                const std::string name = std::string(entry.className) + "-" + std::to_string(sample);
                save(folder, name + "-v1", record->toBsonWithBson());
                save(folder, name + "-v2", byIndexKey(*record));
            }
        }
        bson::BSONObjBuilder hugeIndex;
        hugeIndex.append(recorda::typeMarkByMemberName, 533);
        hugeIndex.appendArray("m_params", BSON("999999" << bson::bo()));
        save(folder, "huge-index", hugeIndex.obj());
        save(folder, "deep-records", nestedRecords(recorda::maxNestingDepth + 4));
        save(folder, "deep-document", deepDocument(150));
    });
}
