// File codecs on a 16 MB image, the largest the SPI program's flash holds.
// Real images are mostly programmed data with erased (0xFF) stretches; a
// random image is the worst case for the HEX writer (no row is skipped).

#include "core/memory_files.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <string>

namespace {

constexpr std::size_t kSize = 16u << 20;

const std::vector<uint8_t>& image() {
    static const std::vector<uint8_t> img = [] {
        std::vector<uint8_t> b(kSize);
        std::mt19937 gen(16);
        for (auto& v : b)
            v = static_cast<uint8_t>(gen());
        return b;
    }();
    return img;
}

const QByteArray& hexText() {
    static const QByteArray text = core::HexFile::write(image());
    return text;
}

void BM_HexWrite16MB(benchmark::State& state) {
    const auto& img = image();
    for (auto _ : state) {
        QByteArray out = core::HexFile::write(img);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}
BENCHMARK(BM_HexWrite16MB)->Unit(benchmark::kMillisecond);

void BM_HexRead16MB(benchmark::State& state) {
    const auto& text = hexText();
    const std::vector<uint8_t> current(kSize, 0x5A);
    for (auto _ : state) {
        core::ImageReadResult r = core::HexFile::read(text, kSize, current);
        if (!r.ok())
            state.SkipWithError("HEX read refused its own file");
        benchmark::DoNotOptimize(r.image.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}
BENCHMARK(BM_HexRead16MB)->Unit(benchmark::kMillisecond);

// Writes the image and its HEX text for the side-by-side run of srec_cat
// (scripts/bench passes --export=<dir>).
bool exportFiles(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--export=", 0) != 0)
            continue;
        const std::string dir = arg.substr(9);
        const auto save = [&](const char* name, const char* data, std::size_t n) {
            FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
            if (!f)
                return false;
            const bool ok = std::fwrite(data, 1, n, f) == n;
            return std::fclose(f) == 0 && ok;
        };
        return save("image16m.bin", reinterpret_cast<const char*>(image().data()), kSize) &&
               save("image16m.hex", hexText().constData(), static_cast<std::size_t>(hexText().size()));
    }
    return false;
}

// One conversion as a process of its own, file to file, so that scripts/bench
// can time it beside srec_cat doing the same work on the same files:
//   --convert bin2hex <in.bin> <out.hex>
//   --convert hex2bin <in.hex> <out.bin>   (a 16 MB image)
// Both go through the file forms the windows use: the HEX text streams
// through in blocks and is never whole in memory.
int convert(const std::string& direction, const char* in, const char* out) {
    QFile input(QString::fromLocal8Bit(in));
    if (!input.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        std::fprintf(stderr, "cannot read %s\n", in);
        return 1;
    }
    QFile output(QString::fromLocal8Bit(out));
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    bool written = false;
    if (direction == "bin2hex") {
        const auto inputSize = static_cast<std::size_t>(input.size());
        const uchar* mapped = inputSize > 0 ? input.map(0, input.size()) : nullptr;
        if (!mapped && inputSize != 0) {
            std::fprintf(stderr, "cannot read %s\n", in);
            return 1;
        }
        written = core::HexFile::write(output, std::span<const uint8_t>(mapped, inputSize));
    } else if (direction == "hex2bin") {
        // The HEX reader defines every byte itself; it needs no current image.
        const core::ImageReadResult r = core::HexFile::read(input, kSize);
        if (!r.ok()) {
            std::fprintf(stderr, "%s refused: %s\n", in, qPrintable(r.error->text));
            return 1;
        }
        const auto expected = static_cast<qint64>(r.image.size());
        written = output.write(reinterpret_cast<const char*>(r.image.data()), expected) == expected;
    } else {
        std::fprintf(stderr, "unknown conversion %s\n", direction.c_str());
        return 2;
    }
    if (!written || !output.flush()) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--convert")
        return convert(argv[2], argv[3], argv[4]);
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--export=", 0) == 0)
            return exportFiles(argc, argv) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
