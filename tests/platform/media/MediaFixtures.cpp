/*
 * Builds media test files on demand by running the ffmpeg command-line tool, and caches their
 * paths. One MediaFixtures exists, created on first use; it owns a temporary folder with a random
 * name and removes the folder and its contents when it is destroyed at program exit. Most fixture
 * methods build ffmpeg arguments from the grey-ramp lavfi source plus encoder options and hand
 * them to make. make runs ffmpeg once per file name and remembers the outcome. Hand-written broken
 * files go through write and share the same name cache.
 */
#include "tests/platform/media/MediaFixtures.h"

#include <fstream>
#include <random>
#include <spawn.h>
#include <sys/wait.h>

// Passed to posix_spawnp so ffmpeg runs with the test program's own environment, including its
// PATH.
extern char** environ;

namespace quenlark::platform::media::testing {

namespace {

// 2.4 s at 25 frames a second gives 60 frames, and geq sets luma to 16 + 3N. Frame 0 is 16 and
// frame 59 is 193, with chroma held at 128.
const std::string rampSource = "color=c=black:s=320x240:r=25:d=2.4,format=yuv420p,"
                               "geq=lum='16+3*N':cb=128:cr=128";
// The ramp's pictures are flat: scaled, each keeps its grey.
const std::string largeRampSource = rampSource + ",scale=1920:1080";

// ffmpeg needs its input before the encoder options; make appends the output path last.
std::vector<std::string> rampArguments(const std::vector<std::string>& encoder,
                                       const std::string& source = rampSource) {
    std::vector<std::string> arguments{"-f", "lavfi", "-i", source};
    arguments.insert(arguments.end(), encoder.begin(), encoder.end());
    return arguments;
}

// Returns a pointer into the static codec table, which lives as long as the program; an unknown
// name gives nullptr, which callers turn into an empty path.
const RampCodec* findRampCodec(const std::string& name) {
    for (const auto& codec : rampCodecs()) {
        if (codec.name == name)
            return &codec;
    }
    return nullptr;
}

// A file that cannot be opened reads as an empty string.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// Each argument becomes its own argv entry, so no shell quoting applies; -nostdin keeps ffmpeg off
// the terminal and -y lets it overwrite an existing output.
bool runFfmpeg(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{"ffmpeg", "-nostdin", "-v", "error", "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : all)
        argv.push_back(argument.data());
    // posix_spawnp requires argv to end with a null pointer.
    argv.push_back(nullptr);
    pid_t child = 0;
    // Fails here when, for example, no ffmpeg is found on the PATH.
    if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    // A child killed by a signal is not WIFEXITED, so it counts as a failure too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const std::vector<RampCodec>& rampCodecs() {
    static const std::vector<RampCodec> codecs{
        {"H.264", "ramp-h264.mp4", {"-c:v", "libx264", "-qp", "0", "-g", "60", "-bf", "2"}},
        {"HEVC",
         "ramp-hevc.mp4",
         {"-c:v", "libx265", "-x265-params", "lossless=1:log-level=error", "-g", "60"}},
        {"VP9", "ramp-vp9.webm", {"-c:v", "libvpx-vp9", "-lossless", "1", "-g", "60"}},
        {"AV1",
         "ramp-av1.mkv",
         {"-c:v", "libaom-av1", "-aom-params", "lossless=1", "-cpu-used", "8", "-g", "60"}},
        {"ProRes", "ramp-prores.mov", {"-c:v", "prores_ks"}},
        {"DNxHR", "ramp-dnxhr.mov", {"-c:v", "dnxhd", "-profile:v", "dnxhr_hq", "-pix_fmt", "yuv422p"}},
        {"HAP Q", "ramp-hap.mov", {"-c:v", "hap", "-format", "hap_q"}},
        {"MJPEG", "ramp-mjpeg.avi", {"-c:v", "mjpeg", "-q:v", "2"}},
        {"FFV1", "ramp-ffv1.mkv", {"-c:v", "ffv1"}},
        {"PNG in MOV", "ramp-png.mov", {"-c:v", "png"}},
    };
    return codecs;
}

MediaFixtures& MediaFixtures::get() {
    // Built on first call and destroyed at exit, when the destructor removes the folder.
    static MediaFixtures fixtures;
    return fixtures;
}

MediaFixtures::MediaFixtures() {
    std::random_device randomness;
    // Two random draws are joined so that test programs running at once get different folders.
    folder = std::filesystem::temp_directory_path() /
             ("lumatrope-media-" + std::to_string(randomness()) + std::to_string(randomness()));
    std::filesystem::create_directories(folder);
}

MediaFixtures::~MediaFixtures() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::filesystem::path MediaFixtures::make(const std::string& name,
                                          const std::vector<std::string>& arguments) {
    // Cached by name only: a later call with the same name but other arguments returns the first
    // file, and a failure is remembered as an empty path without running ffmpeg again.
    if (auto found = made.find(name); found != made.end())
        return found->second;
    const auto path = folder / name;
    auto withOutput = arguments;
    withOutput.push_back(path.string());
    return made[name] = runFfmpeg(withOutput) ? path : std::filesystem::path();
}

std::filesystem::path MediaFixtures::write(const std::string& name, const std::string& bytes) {
    const auto path = folder / name;
    // Overwrites any earlier file of that name, and the cache entry then points to this one.
    std::ofstream(path, std::ios::binary) << bytes;
    return made[name] = path;
}

std::filesystem::path MediaFixtures::ramp(const std::string& codecName) {
    const RampCodec* codec = findRampCodec(codecName);
    return codec != nullptr ? make(codec->fileName, rampArguments(codec->encoderArguments))
                            : std::filesystem::path();
}

std::filesystem::path MediaFixtures::largeRamp(const std::string& codecName) {
    const RampCodec* codec = findRampCodec(codecName);
    if (codec == nullptr)
        return {};
    auto encoder = codec->encoderArguments;
    // Appended after the codec's own "-g 60"; ffmpeg takes the last value of a repeated option, so
    // 12 applies.
    encoder.insert(encoder.end(), {"-g", "12"});
    return make("large-" + codec->fileName, rampArguments(encoder, largeRampSource));
}

std::filesystem::path MediaFixtures::transportStreamRamp() {
    // -output_ts_offset 10 shifts every time by 10 s.
    return make("ramp.ts", rampArguments({"-c:v", "libx264", "-qp", "0", "-g", "60", "-bf", "2",
                                          "-output_ts_offset", "10", "-f", "mpegts"}));
}

std::filesystem::path MediaFixtures::programStreamRamp() {
    // Crops the bottom 32 rows, fills them with noise that changes every frame, and overlays them
    // back at the bottom; noise barely compresses, so each picture grows.
    const std::string withNoise = rampSource +
                                  ",split[ramp][strip];[strip]crop=iw:32:0:ih-32,noise=alls=100:allf=t"
                                  "[noise];[ramp][noise]overlay=0:H-32";
    return make(
        "ramp.mpg",
        rampArguments({"-c:v", "mpeg2video", "-q:v", "1", "-g", "60", "-bf", "2", "-f", "vob"}, withNoise));
}

std::filesystem::path MediaFixtures::rawStreamRamp() {
    return make("ramp.264",
                rampArguments({"-c:v", "libx264", "-qp", "0", "-g", "60", "-bf", "2", "-f", "h264"}));
}

std::filesystem::path MediaFixtures::rampBeginningInsideAGroup() {
    // -keyint_min 25 with -sc_threshold 0 forces a key frame on exactly every 25th frame, that is
    // once a second.
    const auto whole =
        make("ramp-groups.mp4", rampArguments({"-c:v", "libx264", "-qp", "0", "-g", "25", "-keyint_min", "25",
                                               "-sc_threshold", "0", "-bf", "2"}));
    // Without the whole file there is nothing to cut, so ffmpeg is not run on an empty input.
    if (whole.empty())
        return {};
    // 0.4 s is frame 10; -copyinkf keeps frames 10 to 24 even though they come before the first
    // key frame.
    return make("ramp-cut-inside-a-group.mp4",
                {"-i", whole.string(), "-ss", "0.4", "-copyinkf", "-c", "copy"});
}

std::filesystem::path MediaFixtures::oddSize() {
    // 0.4 s at 25 frames a second gives 10 frames; 321 x 241 is odd in both directions, so 4:2:0
    // chroma planes round up.
    return make("odd.mkv", {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=0.4", "-vf", "scale=321:241",
                            "-pix_fmt", "yuv420p", "-c:v", "ffv1"});
}

std::filesystem::path MediaFixtures::audioOnly() {
    return make("tone.wav", {"-f", "lavfi", "-i", "sine=d=1"});
}

std::filesystem::path MediaFixtures::garbage() {
    // A fixed seed gives the same bytes on every run.
    std::mt19937 random(12);
    std::string bytes(64 * 1024, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(random());
    return write("noise.mov", bytes);
}

std::filesystem::path MediaFixtures::textAsMp4() {
    return write("notes.mp4", "This is not a movie, only a few words of text.\n");
}

std::filesystem::path MediaFixtures::empty() {
    return write("empty.mp4", "");
}

std::filesystem::path MediaFixtures::cutInHalf(const std::filesystem::path& whole) {
    const std::string bytes = readAll(whole);
    // Integer halving: a 1001-byte file keeps 500 bytes. The name is taken from the whole file's
    // name so that cuts of different fixtures do not collide.
    return write("half-" + whole.filename().string(), bytes.substr(0, bytes.size() / 2));
}

std::filesystem::path MediaFixtures::fromByte(const std::filesystem::path& whole, std::size_t count) {
    const std::string bytes = readAll(whole);
    // A count at or past the end gives an empty file; 100 of 1000 bytes keeps the last 900.
    return write("from-" + std::to_string(count) + "-" + whole.filename().string(),
                 count < bytes.size() ? bytes.substr(count) : std::string());
}

std::filesystem::path MediaFixtures::rawHeader(int width, int height) {
    const std::string size = "W" + std::to_string(width) + " H" + std::to_string(height);
    // rawHeader(1920, 1080) declares a 4:2:0 picture that needs 1920 × 1080 × 1.5 = 3,110,400
    // bytes, but its one FRAME holds only 4096.
    return write("raw-" + std::to_string(width) + "x" + std::to_string(height) + ".y4m",
                 "YUV4MPEG2 " + size + " F25:1 Ip A1:1 C420jpeg\nFRAME\n" + std::string(4096, '\x80'));
}

std::filesystem::path MediaFixtures::freshPath(const std::string& name) {
    // The pre-increment numbers names from 1, so asking twice for the same name still gives two
    // paths; no file is created and nothing is cached.
    return folder / (std::to_string(++freshCount) + "-" + name);
}

} // namespace quenlark::platform::media::testing
