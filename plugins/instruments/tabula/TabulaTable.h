#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>

// Where and how the bands of the colour table fall: notes start .. end spread over the
// table from brightness start to brightness end, coloured from colour start to colour end.
struct TabulaBandLayout {
    int noteStart = 60;
    int noteEnd = 84;
    float brightnessStart = 0.0f;
    float brightnessEnd = 1.0f;
    // 0 notes outside the range are left out, 1 wrap round, 2 fold back and forth,
    // 3 clamp into the range; other values leave every note out.
    int noteWrap = 0;
    // The older instrument clamps into start .. end + 1 and lets the end + 1 fall out.
    bool clampPastEnd = false;
    float softness = 0.0f;
    int pitchBend = 0;
    float pitchBendRange = 0.0f;
    float opacity = 1.0f;
    glm::vec3 colourStart{0.0f};
    glm::vec3 colourEnd{0.0f};
};

// A one-dimensional table of colours, one band per sounding voice: sums of colour and
// weight per entry, turned into 8-bit RGBA entries for a texture.
class TabulaTable {
  public:
    static constexpr int width = 2048;

    void clearSums();
    // Adds a band for note `note` of weight `weight` (squared opacity) and size `size` (band
    // width factor); a weight or size of 0, or a note outside the range, adds nothing.
    void addVoiceToLookupTable(const TabulaBandLayout& layout, int note, float weight, float size);
    // Divides colours by weights up to 1 (so lone bands keep their colour and alpha carries
    // the weight), saturates at 1 and writes the bytes.
    void updateBytes();

    const glm::vec4& sum(int index) const { return sums[static_cast<std::size_t>(index)]; }
    const std::array<std::uint8_t, 4>& entry(int index) const {
        return bytes[static_cast<std::size_t>(index)];
    }
    const std::uint8_t* byteData() const { return bytes.front().data(); }

  private:
    std::array<glm::vec4, width> sums{};
    std::array<std::array<std::uint8_t, 4>, width> bytes{};
};

// The table position of a note under the layout's wrap rule, or -1 when it adds nothing.
int tabulaNotePosition(const TabulaBandLayout& layout, int note);
