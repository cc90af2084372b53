// Writes every synthesised game sound to a WAV file so it can be listened to and measured:
//   render_sounds <folder> [repeats]
// Prints, per sound, its length, peak and RMS levels and how long it took to generate (the best of
// `repeats` runs, default 1, since a busy machine makes single timings noisy).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "audio/sounds.h"

namespace {

// Low byte first by shifting, so the file is little-endian on any host: 0x1234 goes out as 34 12.
void put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

// Low half first, to match put16: 44100 (0x0000AC44) becomes 44 AC 00 00.
void put32(std::string& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xffff));
    put16(out, static_cast<uint16_t>(v >> 16));
}

// Canonical 44-byte-header PCM WAV, little-endian.
bool writeWav(const std::filesystem::path& path, const platform::Pcm& pcm) {
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out the 8 bytes of the tag and of this field itself, hence 44 - 8 = 36.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // integer PCM
    put16(out, static_cast<uint16_t>(pcm.channels));
    put32(out, static_cast<uint32_t>(pcm.sampleRate));
    // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400.
    put32(out, static_cast<uint32_t>(pcm.sampleRate * pcm.channels * 2));
    put16(out, static_cast<uint16_t>(pcm.channels * 2));
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    // The cast keeps the two's complement bits, so -2 is stored as FE FF.
    for (int16_t s : pcm.samples) put16(out, static_cast<uint16_t>(s));
    std::ofstream f(path, std::ios::binary);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

// Peak level relative to 32767: a peak of 16384 gives about -6.02 dB. Silence and an empty sound
// give -200, as the logarithm of zero is not finite.
double peakDb(const platform::Pcm& pcm) {
    int p = 0;
    for (int16_t s : pcm.samples) p = std::max(p, std::abs(static_cast<int>(s)));
    return p > 0 ? 20.0 * std::log10(p / 32767.0) : -200.0;
}

// Summed in double because the square of one loud sample is already near 2^30, and a few of them
// would overflow a 32-bit int. The early return also keeps an empty sound from dividing by zero.
double rmsDb(const platform::Pcm& pcm) {
    double squares = 0.0;
    for (int16_t s : pcm.samples) squares += static_cast<double>(s) * s;
    if (pcm.samples.empty() || squares <= 0.0) return -200.0;
    return 20.0 * std::log10(std::sqrt(squares / static_cast<double>(pcm.samples.size())) / 32767.0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : "sounds";
    // atoi gives 0 for text that is no number; the lower bound of 1 makes sure each sound is
    // generated before it is measured and written.
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    std::error_code ec;
    // With the error code this does not throw; if the folder cannot be made, the writes below fail
    // and are counted.
    std::filesystem::create_directories(folder, ec);

    std::vector<std::pair<std::string, std::function<platform::Pcm()>>> jobs{
        {"shot", aw::sounds::shot},        {"explosion", aw::sounds::explosion},
        {"level_up", aw::sounds::levelUp}, {"laser", aw::sounds::laser},
        {"hit", aw::sounds::hit},          {"ship_death", aw::sounds::shipDeath},
    };
    // The index is captured by value because the jobs run after this loop has ended.
    for (int i = 0; i < aw::sounds::musicTrackCount(); ++i)
        jobs.emplace_back(std::string("music_") + aw::sounds::musicTrackName(i),
                          [i] { return aw::sounds::musicTrack(i); });

    double totalMs = 0.0;
    int failures = 0;
    for (const auto& [name, make] : jobs) {
        platform::Pcm pcm;
        double ms = 0.0;
        for (int r = 0; r < repeats; ++r) {
            const auto start = std::chrono::steady_clock::now();
            pcm = make();
            const double took =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            // The first run sets the minimum; starting from the initial 0 would keep it at 0.
            ms = r == 0 ? took : std::min(ms, took);
        }
        totalMs += ms;
        const auto path = folder / (name + ".wav");
        const bool ok = writeWav(path, pcm);
        // A failed write does not stop the loop: the remaining sounds are still written and
        // measured, and the exit code becomes 1.
        failures += ok ? 0 : 1;
        std::printf("%-20s %7.3f s  peak %6.2f dBFS  RMS %6.2f dBFS  %8.2f ms%s\n", name.c_str(),
                    pcm.seconds(), peakDb(pcm), rmsDb(pcm), ms, ok ? "" : "  (write failed)");
    }
    std::printf("total generation time: %.2f ms\n", totalMs);
    return failures == 0 ? 0 : 1;
}
