/*
 * Builds the BSON documents that tests send to the login and trade services, and reads the
 * verification picture that comes back. To read a picture, pictureOf takes the PNG out of the
 * reply and digitsOf compares each of its cells with digits drawn here by the same graphics
 * library. The digits found can then go into loginOf as the pin code, and loginRequest turns those
 * fields into the document to send. The passwords in the users file and in the request go through
 * the same sha1Hex, so they agree.
 */
#include "LoginRequests.h"

#include <wirro/sim/PinPicture.h>
#include <wirro/testing/GreyImage.h>

#include <kestu/CCipherBase.h>

#include <norvane/graphics/ImageTarget.h>
#include <norvane/graphics/TextFactory.h>

#include <array>
#include <climits>
#include <vector>

namespace wirro::testing {

namespace {

using namespace norvane::graphics;
using wirro::sim::PinPicture;

using Mask = std::vector<bool>;

// The ink of each digit drawn alone in a cell, as the picture draws it.
const std::array<Mask, 10>& digitMasks() {
    // Drawn once, on the first call, and then shared; the initialisation of a local static is
    // thread-safe.
    static const std::array<Mask, 10> masks = [] {
        std::array<Mask, 10> made;
        TextFactory factory;
        // Font, weight and size have to stay equal to those of the picture, because digits are
        // recognised by comparing pixels.
        const std::shared_ptr<TextFormat> format =
            factory.CreateTextFormat(L"DejaVu Sans Mono", nullptr, 700, FontStyle::normal, 22, "en-us");
        format->SetTextAlignment(TextAlignment::center);
        format->SetParagraphAlignment(ParagraphAlignment::center);
        for (int digit = 0; digit < 10; ++digit) {
            const std::unique_ptr<ImageTarget> target = ImageTarget::Create({PinPicture::cellWidth, PinPicture::height});
            target->BeginDraw();
            target->Clear(Color{1, 1, 1, 1});
            target->DrawText(std::wstring(1, static_cast<wchar_t>(L'0' + digit)), *format,
                             Rect{0, 0, float(PinPicture::cellWidth), float(PinPicture::height)},
                             *Brush::Solid(Color{0, 0, 0, 1}));
            target->EndDraw();
            for (int y = 0; y < PinPicture::height; ++y) {
                for (int x = 0; x < PinPicture::cellWidth; ++x) {
                    // Pixels are stored row by row, so (x, y) is at y * cellWidth + x, the index
                    // that mismatch uses. Black on white makes the channels equal, so red alone is
                    // enough, and the threshold of 128 for smoothed edges is the same in both
                    // places.
                    made[static_cast<std::size_t>(digit)].push_back(target->GetPixel(x, y).r < 128);
                }
            }
        }
        return made;
    }();
    return masks;
}

// How badly the digit's mask, moved down by shift, fits the cell's ink.
int mismatch(const GreyImage& image, int cell, const Mask& mask, int shift) {
    int wrong = 0;
    for (int y = 0; y < PinPicture::height; ++y) {
        for (int x = 0; x < PinPicture::cellWidth; ++x) {
            // With a shift of 2, row 10 of the cell is compared with row 8 of the mask. Rows 0 and
            // 1 would come from -2 and -1, outside the mask, and are expected to be blank.
            const int from = y - shift;
            const bool expected = from >= 0 && from < PinPicture::height &&
                                  mask[static_cast<std::size_t>(from * PinPicture::cellWidth + x)];
            // Missing ink and surplus ink both count as one, so a digit whose strokes are merely
            // part of another does not fit perfectly.
            wrong += expected != (image.at(cell * PinPicture::cellWidth + x, y) < 128) ? 1 : 0;
        }
    }
    return wrong;
}

}  // namespace

// "user" stays empty at this level; a login carries its user name inside "param".
bson::BSONObj envelope(const std::string& function, const bson::BSONObj& param) {
    return BSON("client_id" << 12 << "process_id" << "4242" << "user" << "" << "function" << function << "param" << param);
}

LoginFields loginOf(const std::string& user, const std::string& password, bool checkPin, const std::string& pinCode) {
    LoginFields fields;
    fields.user = user;
    fields.password = password;
    fields.checkPin = checkPin;
    fields.pinCode = pinCode;
    return fields;
}

bson::BSONObj loginRequest(const LoginFields& fields) {
    bson::BSONObjBuilder param;
    param.append("user", fields.user);
    param.append("client_id", 12);
    param.append("pass", sha1Hex(fields.password));
    param.append("cmd", 0);
    param.append("identifyingCode", fields.pinCode);
    param.appendBool("checkPin", fields.checkPin);
    param.append("version", "1.0");
    if (!fields.privateKeyPem.empty()) {
        kestu::CCipherBase cipher;
        cipher.init(kestu::CCipherBase::s_rsa);
        EVP_PKEY* key = nullptr;
        cipher.getPKEY(cipher.getPriKeyFromString(fields.privateKeyPem.c_str()), &key);
        unsigned char signature[2048];
        // Starts as the room in the buffer and is read after sign as the length of the signature.
        unsigned int length = sizeof signature;
        // The signature covers signedText alone, not the other fields, which is why that text is
        // sent along as "oriSign". A failed expectation marks the test as failed but the request
        // is still built.
        EXPECT_EQ(cipher.sign(reinterpret_cast<const unsigned char*>(fields.signedText.data()), fields.signedText.size(),
                              signature, length, key),
                  0);
        param.append("oriSign", fields.signedText);
        param.appendBinData("cryptSign", static_cast<int>(length), mongo::BinDataGeneral, signature);
    }
    return envelope("login", param.obj());
}

// The function name sits one level down, inside "params", because the outer "func" always names
// the trade service. The user is fixed to "alice", one of those in writeUsersFile.
bson::BSONObj tradeRequest(const std::string& function, const bson::BSONObj& param) {
    return BSON("func" << "future_trade" << "params"
                       << BSON("function" << function << "client_id" << 12 << "process_id" << "0" << "user"
                                          << "alice" << "param" << param));
}

std::string pictureOf(const bson::BSONObj& reply) {
    const bson::BSONElement content = reply["content"];
    // A reply without a picture gives "", which digitsOf turns into "" as well.
    if (content.type() != mongo::BinData) {
        return std::string();
    }
    int length = 0;
    const char* bytes = content.binData(length);
    // The length is passed on because PNG data contains zero bytes, at which a plain C string
    // would end.
    return std::string(bytes, static_cast<std::size_t>(length));
}

std::string digitsOf(const std::string& png) {
    const std::optional<GreyImage> image = GreyImage::fromPng(png);
    // The cells are located by PinPicture's constants, so a picture of another size would be read
    // at the wrong places.
    if (!image || image->width != PinPicture::width || image->height != PinPicture::height) {
        return std::string();
    }
    std::string digits;
    for (int cell = 0; cell < 4; ++cell) {
        // Any first attempt beats INT_MAX, so '?' is always replaced. The strict comparison below
        // keeps the lower digit when two fit equally well.
        int best = INT_MAX;
        char bestDigit = '?';
        for (int digit = 0; digit < 10; ++digit) {
            // Nine vertical positions are tried for each digit, as a digit may sit up to 4 pixels
            // above or below the centre. Sideways it has to be in place.
            for (int shift = -4; shift <= 4; ++shift) {
                const int wrong = mismatch(*image, cell, digitMasks()[static_cast<std::size_t>(digit)], shift);
                if (wrong < best) {
                    best = wrong;
                    bestDigit = static_cast<char>('0' + digit);
                }
            }
        }
        digits.push_back(bestDigit);
    }
    return digits;
}

// The extra text follows bob's line, so it adds more users unless it opens a section of its own.
std::string writeUsersFile(const kestu::testing::TempFolder& folder, const std::string& extra) {
    return folder.write("users.ini",
                        "[users]\nalice = " + sha1Hex("secret") + "\nbob = " + sha1Hex("hunter2") + "\n" + extra);
}

}  // namespace wirro::testing
