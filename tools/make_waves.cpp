// Writes the two sound cues, WAVE_1.wav and WAVE_2.wav, into the folder named
// on the command line. The program only fixes their format and length; the
// sound itself is synthesised here so the files can be rebuilt at will.
//
//   WAVE_1: a short rising two-note chime for "start" and "OK".
//   WAVE_2: a lower falling two-note tone for refusals, errors and cancels.
//
// Every note starts and ends at zero amplitude and the whole cue fades out,
// so there are no clicks. The output is the same on every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int SAMPLE_RATE = 22050;
constexpr int WAVE_1_DATA_BYTES = 11530;  // mono, 8-bit: one byte per sample
constexpr int WAVE_2_DATA_BYTES = 42492;  // stereo, 16-bit: four bytes per frame
constexpr double PI = 3.14159265358979323846;

// One note of a cue: a few harmonics under an attack / exponential decay
// envelope.
struct Note {
  double start;      // seconds
  double frequency;  // Hz
  double level;      // peak amplitude, 0..1
  double decay;      // seconds for the level to fall to 1/e
  double harmonics[4];
};

double noteSample(const Note& note, double t) {
  const double local = t - note.start;
  if (local < 0.0) return 0.0;
  constexpr double ATTACK = 0.006;
  // Raised-cosine attack so the note never starts with a step.
  const double attack = local < ATTACK ? 0.5 - 0.5 * std::cos(PI * local / ATTACK) : 1.0;
  const double envelope = note.level * attack * std::exp(-local / note.decay);
  double value = 0.0;
  for (int h = 0; h < 4; ++h) {
    value += note.harmonics[h] * std::sin(2.0 * PI * note.frequency * (h + 1) * local);
  }
  return envelope * value;
}

// The cue at time t, with a raised-cosine fade over its last fadeSeconds so
// that it ends exactly at silence.
double cueSample(const std::vector<Note>& notes, double t, double length, double fadeSeconds) {
  double value = 0.0;
  for (const Note& note : notes) value += noteSample(note, t);
  const double left = length - t;
  if (left < fadeSeconds) value *= 0.5 - 0.5 * std::cos(PI * std::max(left, 0.0) / fadeSeconds);
  return std::clamp(value, -1.0, 1.0);
}

void putU16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xff));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  putU16(out, v & 0xffff);
  putU16(out, v >> 16);
}

void putTag(std::vector<std::uint8_t>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}

// A canonical RIFF/WAVE header: a 16-byte PCM fmt chunk and the data chunk.
std::vector<std::uint8_t> waveHeader(int channels, int bitsPerSample, std::uint32_t dataBytes) {
  std::vector<std::uint8_t> out;
  const unsigned blockAlign = static_cast<unsigned>(channels * bitsPerSample / 8);
  putTag(out, "RIFF");
  putU32(out, 36 + dataBytes);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  putU32(out, 16);
  putU16(out, 1);  // PCM
  putU16(out, static_cast<unsigned>(channels));
  putU32(out, SAMPLE_RATE);
  putU32(out, SAMPLE_RATE * blockAlign);
  putU16(out, blockAlign);
  putU16(out, static_cast<unsigned>(bitsPerSample));
  putTag(out, "data");
  putU32(out, dataBytes);
  return out;
}

std::vector<std::uint8_t> makeWave1() {
  const int samples = WAVE_1_DATA_BYTES;
  const double length = static_cast<double>(samples) / SAMPLE_RATE;
  // A5 then E6: a bright rising fifth with a bell-like overtone mix.
  const std::vector<Note> notes = {
      {0.000, 880.00, 0.42, 0.16, {1.0, 0.30, 0.12, 0.05}},
      {0.105, 1318.51, 0.40, 0.17, {1.0, 0.25, 0.08, 0.03}},
  };
  std::vector<std::uint8_t> out = waveHeader(1, 8, WAVE_1_DATA_BYTES);
  for (int i = 0; i < samples; ++i) {
    const double v = cueSample(notes, static_cast<double>(i) / SAMPLE_RATE, length, 0.06);
    // 8-bit PCM is unsigned with silence at 128.
    const long q = std::lround(128.0 + v * 127.0);
    out.push_back(static_cast<std::uint8_t>(std::clamp(q, 0L, 255L)));
  }
  return out;
}

std::vector<std::uint8_t> makeWave2() {
  const int frames = WAVE_2_DATA_BYTES / 4;
  const double length = static_cast<double>(frames) / SAMPLE_RATE;
  // E4 falling to B3, with odd harmonics for a duller, firmer "no".
  const std::vector<Note> notes = {
      {0.000, 329.63, 0.40, 0.12, {1.0, 0.10, 0.28, 0.06}},
      {0.150, 246.94, 0.48, 0.15, {1.0, 0.10, 0.30, 0.06}},
  };
  std::vector<std::uint8_t> out = waveHeader(2, 16, WAVE_2_DATA_BYTES);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / SAMPLE_RATE;
    const double v = cueSample(notes, t, length, 0.05);
    const long q = std::clamp(std::lround(v * 32767.0), -32767L, 32767L);
    const unsigned word = static_cast<unsigned>(q) & 0xffff;
    putU16(out, word);  // left
    putU16(out, word);  // right
  }
  return out;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::fprintf(stderr, "make_waves: cannot create %s\n", path.c_str());
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  if (!ok || !closed) {
    std::fprintf(stderr, "make_waves: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_waves OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const bool ok = writeFile(folder + "/WAVE_1.wav", makeWave1()) &&
                  writeFile(folder + "/WAVE_2.wav", makeWave2());
  return ok ? 0 : 1;
}
