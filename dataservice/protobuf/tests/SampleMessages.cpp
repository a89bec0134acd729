/*
 * Fills protobuf messages through reflection, so that a test message covers its fields without
 * naming them. FillEveryField walks the descriptor, derives each value from the field number,
 * enters nested messages by calling itself and hands repeated fields to FillRepeated.
 * AddFullElements supplies the repeated messages which that walk leaves empty. The typed functions
 * at the end fill a message first and then put a chosen key over the generated one. Nothing is
 * cleared beforehand, so repeated fields grow if a message is filled twice.
 */
#include "SampleMessages.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/reflection.h>

#include <string>

namespace norvane::tessel::comm::test {

namespace pb = norvane::server::protobuf;
using google::protobuf::FieldDescriptor;

namespace {

// The header promises twelve elements, so the two have to change together.
constexpr int kRepeatedCount = 12;

// Appends consecutive values that start at the field number: field 6 gets 6 to 17 as integers and
// 6.25 to 17.25 as doubles. The switch is needed because reflection accepts only the accessor that
// matches the field's C++ type and aborts on another one.
void FillRepeated(google::protobuf::Message& message, const FieldDescriptor& field)
{
    const google::protobuf::Reflection& reflection = *message.GetReflection();
    const int n = field.number();
    for (int i = 0; i < kRepeatedCount; ++i) {
        switch (field.cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32:
            reflection.AddInt32(&message, &field, n + i);
            break;
        case FieldDescriptor::CPPTYPE_INT64:
            reflection.AddInt64(&message, &field, n + i);
            break;
        case FieldDescriptor::CPPTYPE_DOUBLE:
            reflection.AddDouble(&message, &field, n + i + 0.25);
            break;
        case FieldDescriptor::CPPTYPE_BOOL:
            // Alternates from true, giving six of each, so that a lost or shifted element shows.
            reflection.AddBool(&message, &field, i % 2 == 0);
            break;
        case FieldDescriptor::CPPTYPE_ENUM:
            // The integer form is used because the number need not have a name in the enumeration.
            reflection.AddEnumValue(&message, &field, n + i);
            break;
        case FieldDescriptor::CPPTYPE_STRING:
            // The leading character is outside ASCII, so the text also exercises multi-byte
            // strings.
            reflection.AddString(&message, &field, "名" + std::to_string(n + i));
            break;
        // Reached in the first round for messages and for types not listed, such as float or the
        // unsigned integers, so the field stays empty.
        default:
            return;
        }
    }
}

}  // namespace

// Works on the top level only: an element's own repeated message fields stay empty, because
// FillEveryField does not add to them. Each call adds one more element.
void AddFullElements(google::protobuf::Message& message)
{
    const google::protobuf::Descriptor& descriptor = *message.GetDescriptor();
    for (int index = 0; index < descriptor.field_count(); ++index) {
        const FieldDescriptor& field = *descriptor.field(index);
        if (field.is_repeated() && field.cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
            FillEveryField(*message.GetReflection()->AddMessage(&message, &field));
        }
    }
}

// Goes down through singular message fields, each level using its own field numbers. A message
// type that reached itself through such fields would make the recursion endless.
void FillEveryField(google::protobuf::Message& message)
{
    const google::protobuf::Descriptor& descriptor = *message.GetDescriptor();
    const google::protobuf::Reflection& reflection = *message.GetReflection();
    for (int index = 0; index < descriptor.field_count(); ++index) {
        const FieldDescriptor& field = *descriptor.field(index);
        const int n = field.number();
        if (field.is_repeated()) {
            // Repeated fields have to leave here, since the Set calls below are valid for singular
            // fields only.
            FillRepeated(message, field);
            continue;
        }
        switch (field.cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32:
            reflection.SetInt32(&message, &field, n);
            break;
        case FieldDescriptor::CPPTYPE_INT64:
            reflection.SetInt64(&message, &field, n);
            break;
        case FieldDescriptor::CPPTYPE_DOUBLE:
            reflection.SetDouble(&message, &field, n + 0.25);
            break;
        case FieldDescriptor::CPPTYPE_BOOL:
            reflection.SetBool(&message, &field, true);
            break;
        case FieldDescriptor::CPPTYPE_ENUM:
            reflection.SetEnumValue(&message, &field, n);
            break;
        case FieldDescriptor::CPPTYPE_STRING:
            reflection.SetString(&message, &field, "名" + std::to_string(n));
            break;
        case FieldDescriptor::CPPTYPE_MESSAGE:
            // MutableMessage creates the nested message if it is absent, so it counts as set even
            // when it has no fields to fill.
            FillEveryField(*reflection.MutableMessage(&message, &field));
            break;
        default:
            break;
        }
    }
}

namespace {

// The key is set after the fill, because the other order would overwrite it with generated values.
// Other keys inside the message keep those: the underlying_commodity_key of a CommodityInfo still
// has the exchange code "名2" and the code "名3". The type needs a field named key with a type, an
// exchange code and a code.
template <class Message>
Message FullMessage(pb::CommodityType type, const std::string& code)
{
    Message message;
    FillEveryField(message);
    message.mutable_key()->set_type(type);
    message.mutable_key()->set_exchange_code("SH");
    message.mutable_key()->set_code(code);
    return message;
}

}  // namespace

pb::CommodityInfo FullCommodityInfo(pb::CommodityType type, const std::string& code)
{
    return FullMessage<pb::CommodityInfo>(type, code);
}

pb::CommodityListItem FullListItem(pb::CommodityType type, const std::string& code)
{
    return FullMessage<pb::CommodityListItem>(type, code);
}

pb::CommodityTickData FullTick(pb::CommodityType type, const std::string& code)
{
    return FullMessage<pb::CommodityTickData>(type, code);
}

}  // namespace norvane::tessel::comm::test
