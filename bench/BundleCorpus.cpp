// Makes the corpus of bench/bundle: 1,000 files, 50 MiB in all, half of
// the bytes random (never compressing) and half text of words (compressing
// well), in ten folders, the same files on every run. With --text, one
// file of 32 MiB of the same text instead, for the streaming read.
//
//   bundle_corpus FOLDER
//   bundle_corpus --text FILE
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    const bool oneText = argc == 3 && std::string(argv[1]) == "--text";
    if (argc != 2 && !oneText) {
        std::fprintf(stderr, "usage: bundle_corpus FOLDER | --text FILE\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    constexpr int Files = 1000;
    constexpr size_t Total = 50u << 20;
    std::mt19937_64 random(1000);
    // Sizes from 1 KiB up, summing to Total over each half.
    std::vector<double> weights(Files);
    for (double& w : weights)
        w = 0.2 + std::uniform_real_distribution<double>(0, 1)(random);
    double sumRandom = 0, sumText = 0;
    for (int i = 0; i < Files; ++i)
        (i % 2 ? sumText : sumRandom) += weights[i];
    std::vector<std::string> words;
    for (int i = 0; i < 4000; ++i) {
        std::string word;
        const int length = 2 + static_cast<int>(random() % 9);
        for (int k = 0; k < length; ++k)
            word += static_cast<char>('a' + random() % 26);
        words.push_back(word);
    }
    std::geometric_distribution<int> zipf(0.01);
    const auto addText = [&](std::string& bytes, size_t size) {
        while (bytes.size() < size) {
            bytes += words[static_cast<size_t>(zipf(random)) % words.size()];
            bytes += random() % 12 == 0 ? ".\n" : " ";
        }
        bytes.resize(size);
    };
    if (oneText) {
        std::string bytes;
        addText(bytes, 32u << 20);
        std::ofstream(argv[2], std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return 0;
    }
    for (int i = 0; i < Files; ++i) {
        const bool text = i % 2 == 1;
        const auto size = static_cast<size_t>(weights[i] / (text ? sumText : sumRandom) * (Total / 2));
        const std::filesystem::path folder = root / ("dir" + std::to_string(i % 10));
        std::filesystem::create_directories(folder);
        std::string bytes;
        bytes.reserve(size + 16);
        if (text) {
            addText(bytes, size);
        } else {
            while (bytes.size() < size) {
                const uint64_t word = random();
                bytes.append(reinterpret_cast<const char*>(&word), sizeof word);
            }
        }
        bytes.resize(size);
        char name[32];
        std::snprintf(name, sizeof name, "file%04d.%s", i, text ? "txt" : "bin");
        std::ofstream(folder / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
