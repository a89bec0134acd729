/*
 * Tests the record base class, the type registry and the binary envelope reader with small records
 * that have no fields. One group of records has a null descriptor, and another type is registered
 * once through a shared helper with a creator that counts its calls. The registry lives as long as
 * the process and the tests share it, so they compare counts with a value taken beforehand instead
 * of assuming a fresh state.
 */
#include <recorda/recorda.h>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <string>

namespace rqservice {
namespace {

using google::protobuf::io::ArrayInputStream;
using google::protobuf::io::CodedInputStream;
using google::protobuf::io::CodedOutputStream;
using google::protobuf::io::StringOutputStream;

// Records of classes that were never registered: their descriptor is null.
class Unregistered : public IData {
public:
    StructDes* getStructDes() const override { return nullptr; }
    boost::shared_ptr<IData> copy() const override { return boost::make_shared<Unregistered>(); }
};

// Adds nothing but a different dynamic type, which is what isEqual has to notice.
class OtherUnregistered : public Unregistered {};

// A registered record type without fields, made by a creator that counts what it makes.
class Empty : public IData {
public:
    // Null until registerEmpty has run; tests that compare against it call that helper first.
    static StructDes* desc;
    StructDes* getStructDes() const override { return desc; }
    boost::shared_ptr<IData> copy() const override { return boost::make_shared<Empty>(); }
};
StructDes* Empty::desc = nullptr;

class EmptyCreator : public IDataCreator {
public:
    // Both BSON functions go through createNew, so this counts parsed records as well as created
    // ones.
    int made = 0;
    boost::shared_ptr<IData> createFromBson_v1(bson::BSONObjIterator&) override { return createNew(); }
    boost::shared_ptr<IData> createFromBson_v2(bson::BSONObjIterator&) override { return createNew(); }
    boost::shared_ptr<IData> createNew() override {
        ++made;
        return boost::make_shared<Empty>();
    }
};

constexpr int emptyTypeId = 7;

boost::shared_ptr<EmptyCreator> registerEmpty() {
    // The static initializer runs once per process, so tests may call this in any order and get
    // the same creator and descriptor. The descriptor is not freed, since the registry keeps a
    // pointer to it.
    static const boost::shared_ptr<EmptyCreator> creator = [] {
        Empty::desc = new StructDes(emptyTypeId, -1, "Empty", {});
        auto made = boost::make_shared<EmptyCreator>();
        TypeManager::instance()->registerType(Empty::desc, made);
        return made;
    }();
    return creator;
}

std::string envelopeOf(const IData& record) {
    std::string bytes;
    {
        // The inner scope ends both streams before the string is returned. CodedOutputStream hands
        // back its unused buffer space when destroyed; until then the string may be longer than
        // what was written.
        StringOutputStream sink(&bytes);
        CodedOutputStream out(&sink);
        record.encode(&out);
    }
    return bytes;
}

TEST(Recorda, UnregisteredRecordHasNoFieldsInAnyForm) {
    Unregistered record;
    bson::BSONObjBuilder byName;
    record.appendElements(byName);
    // With no descriptor to give a type id, the mark carries 0.
    EXPECT_EQ(byName.obj(), BSON(recorda::typeMarkByMemberName << 0));
    bson::BSONObjBuilder byKey;
    record.appendElements_v2(byKey);
    EXPECT_EQ(byKey.obj(), BSON(recorda::typeMarkByIndexKey << 0));
    EXPECT_EQ(record.toBsonWithBson(), BSON(recorda::typeMarkByMemberName << 0));
    bson::BSONObjBuilder bare;
    record.appendElementsWithNoTypeIdWithBson(bare);
    EXPECT_TRUE(bare.obj().isEmpty());

    // Length 1, then type id 0 in one byte: two bytes in all, as byteSize says. The explicit 2
    // keeps the zero byte, at which a plain C string would end.
    EXPECT_EQ(envelopeOf(record), std::string("\x01\x00", 2));
    EXPECT_EQ(record.byteSize(), 2);
    EXPECT_TRUE(record.getFieldDes().empty());
    EXPECT_EQ(record.getOffset(101), -1);

    // There are no fields to fill, so these calls just have to return, with marks in the document
    // and without.
    record.bsonValueFromObj(BSON(recorda::typeMarkByIndexKey << 5 << "0" << 1 << recorda::levelMark << 5));
    record.bsonValueFromObj(BSON("m_nValue" << 1));
}

TEST(Recorda, UnregisteredRecordsCompareByClassAndCopyOnlyTheUserText) {
    Unregistered a;
    Unregistered b;
    OtherUnregistered other;
    EXPECT_TRUE(a.isEqual(&b));
    // Same absent descriptor and same contents, so the class alone makes the difference.
    EXPECT_FALSE(a.isEqual(&other));
    EXPECT_FALSE(a.isEqual(nullptr));

    b.m_strUserData = "note";
    a.assign(&b);
    EXPECT_EQ(a.m_strUserData, "note");
    // Assigning from null must leave the earlier text in place.
    a.assign(nullptr);
    EXPECT_EQ(a.m_strUserData, "note");
}

TEST(Recorda, RegistryCreatesAndParsesOnlyMarkedKnownTypes) {
    const boost::shared_ptr<EmptyCreator> creator = registerEmpty();
    TypeManager* registry = TypeManager::instance();
    EXPECT_EQ(registry, TypeManager::instance());
    EXPECT_EQ(registry->getStructDes(emptyTypeId), Empty::desc);

    // Other tests use the same creator, so the count is compared with its value here.
    const int madeBefore = creator->made;
    EXPECT_TRUE(registry->create(emptyTypeId));
    EXPECT_FALSE(registry->create(8));
    EXPECT_FALSE(registry->create(0));

    EXPECT_TRUE(registry->parse(BSON(recorda::typeMarkByMemberName << emptyTypeId)));
    // The mark need not come first; the element before it is passed over.
    EXPECT_TRUE(registry->parse(BSON("x" << 1 << recorda::typeMarkByIndexKey << emptyTypeId)));
    // One create and two parses make three; the refused ids 8 and 0 reached no creator.
    EXPECT_EQ(creator->made, madeBefore + 3);

    // In order: no mark, an empty document, an unregistered id, id 0, and the right id written as
    // text instead of a number.
    const bson::bo refused[] = {
        BSON("x" << 1),
        bson::bo(),
        BSON(recorda::typeMarkByMemberName << 8),
        BSON(recorda::typeMarkByMemberName << 0),
        BSON(recorda::typeMarkByMemberName << "7"),
    };
    for (const bson::bo& document : refused) {
        EXPECT_FALSE(registry->parse(document)) << document.toString();
    }
    // An unchanged count shows that the refusals came before the creator was called, not from a
    // creator returning null.
    EXPECT_EQ(creator->made, madeBefore + 3);
}

TEST(Recorda, DuplicateTypeIdKeepsTheFirstRegistration) {
    const boost::shared_ptr<EmptyCreator> first = registerEmpty();
    const auto second = boost::make_shared<EmptyCreator>();
    // Static, so that it outlives the registry even if the registry wrongly kept it.
    static StructDes duplicate(emptyTypeId, -1, "Duplicate", {});
    TypeManager::instance()->registerType(&duplicate, second);
    // A null descriptor is refused before its type id would be read.
    TypeManager::instance()->registerType(nullptr, second);

    EXPECT_EQ(TypeManager::instance()->getStructDes(emptyTypeId), Empty::desc);
    const int madeBefore = first->made;
    TypeManager::instance()->create(emptyTypeId);
    EXPECT_EQ(first->made, madeBefore + 1);
    // Together with the count above, this shows that the refused registration replaced neither the
    // descriptor nor the creator.
    EXPECT_EQ(second->made, 0);
}

TEST(Recorda, EnumRegistrationsAreKeptInOrder) {
    TypeManager* registry = TypeManager::instance();
    // The registry appends, so a second run of this test in one process would find six entries
    // here instead of three.
    registry->registerEnum("rqservice::ETest", -1, "");
    registry->registerEnum("rqservice::ETest", 1, "");
    registry->registerEnum("rqservice::ETest", 1, "一");
    registry->registerEnum("rqservice::EOther", 3, "三");
    const std::vector<std::pair<int, std::string>> expected = {{-1, ""}, {1, ""}, {1, "一"}};
    EXPECT_EQ(registry->getEnumEntries("rqservice::ETest"), expected);
    EXPECT_TRUE(registry->getEnumEntries("rqservice::ENone").empty());
}

TEST(Recorda, EnvelopeReaderSkipsUnknownTypesWholeAndRefusesCutEnvelopes) {
    registerEmpty();
    std::string bytes;
    {
        StringOutputStream sink(&bytes);
        CodedOutputStream out(&sink);
        // The length covers the type id and the fields: 12345 needs two varint bytes, since it
        // lies between 128 and 16383, and 2 + 3 = 5.
        out.WriteVarint32(5);  // type 12345 (two bytes) and three bytes of its fields
        out.WriteVarint32(12345);
        out.WriteRaw("\x01\x02\x03", 3);
        Empty().encode(&out);
        // A single byte after the last envelope; reading it back as 0x2A shows that the reader
        // stopped exactly at the envelope's end.
        out.WriteRaw("\x2A", 1);
    }
    {
        ArrayInputStream source(bytes.data(), static_cast<int>(bytes.size()));
        CodedInputStream in(&source);
        // Null alone does not mean failure: an unknown type also gives null, and readFailed tells
        // the two apart. The next read must then begin at the following envelope.
        EXPECT_FALSE(readRecord(&in));
        EXPECT_FALSE(readFailed(&in));
        const IDataPtr known = readRecord(&in);
        ASSERT_TRUE(known);
        EXPECT_EQ(known->getStructDes(), Empty::desc);
        std::uint32_t next = 0;
        EXPECT_TRUE(in.ReadVarint32(&next));
        EXPECT_EQ(next, 0x2Au);
    }
    {
        // Keeps the length byte, the two type bytes and one field byte. The length promises five
        // bytes but three follow, so this is a failure and not an unknown type.
        const std::string cut = bytes.substr(0, 4);
        ArrayInputStream source(cut.data(), static_cast<int>(cut.size()));
        CodedInputStream in(&source);
        EXPECT_FALSE(readRecord(&in));
        EXPECT_TRUE(readFailed(&in));
        clearReadFailed(&in);
    }
}

}  // namespace
}  // namespace rqservice
