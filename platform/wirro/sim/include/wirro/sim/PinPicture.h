#pragma once
// The verification picture of the simulated login server: a PNG of four digits, each in a cell
// of its own, with two faint strokes across, small enough for the login window's 1024 bytes.

#include <memory>
#include <random>
#include <string>

namespace norvane::graphics {
class TextFactory;
class TextFormat;
}  // namespace norvane::graphics

namespace wirro::sim {

// Draws the verification pictures.
class PinPicture {
public:
    static constexpr int width = 80;
    static constexpr int height = 30;
    static constexpr int cellWidth = width / 4;
    static constexpr std::size_t maxBytes = 1024;

    // The jitter of the digits and strokes comes from the seed.
    explicit PinPicture(unsigned int seed);
    ~PinPicture();
    PinPicture(const PinPicture&) = delete;
    PinPicture& operator=(const PinPicture&) = delete;

    // The PNG bytes of the code (four digits); empty when the drawing device is unavailable.
    // Draws on the calling thread; one picture object serves one thread at a time.
    std::string draw(const std::string& code);

private:
    std::minstd_rand m_random;
    std::unique_ptr<norvane::graphics::TextFactory> m_factory;
    std::shared_ptr<norvane::graphics::TextFormat> m_format;
};

}  // namespace wirro::sim
