// Corvel's program and bank files, byte for byte, and their refusals.
#include "Corvel.h"
#include "PresetFileFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void AppendText(Bytes& out, const char* text) {
  for (const char* p = text; *p; ++p) {
    out.push_back(static_cast<std::uint8_t>(*p));
  }
}

void AppendWord(Bytes& out, std::uint32_t v) {
  out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                         static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

// The default program, field by field as the file format lays it out.
Bytes DefaultProgramListing() {
  Bytes b;
  AppendText(b, "CcnK");
  AppendWord(b, 100); // 108 bytes less the magic and this field
  AppendText(b, "FxCk");
  AppendWord(b, 1); // format version
  AppendText(b, "Cvl1");
  AppendWord(b, 30100); // version 3.1.0 in decimal
  AppendWord(b, 13);
  b.push_back('-'); // the default preset's name, zero-padded to 28 bytes
  b.resize(b.size() + 27, 0);
  // Gains and outputs at 10 of 0..20, the cut and frequency steps at 0,
  // bypass and oversampling off, mid/side switch at 1.
  for (int i = 0; i < 6; ++i) {
    AppendWord(b, 0x3F000000); // 0.5f
  }
  for (int i = 0; i < 6; ++i) {
    AppendWord(b, 0);
  }
  AppendWord(b, 0x3F800000); // 1.0f
  return b;
}

std::unique_ptr<Corvel> NewCorvel() {
  return std::make_unique<Corvel>(IPluginInstanceInfo{});
}

// Everything a load could change: values, preset names and chunks, the
// current preset.
struct Settings {
  std::vector<double> values;
  std::vector<std::string> names;
  std::vector<Bytes> chunks;
  int current = 0;
  bool operator==(const Settings&) const = default;
};

Settings SettingsOf(Corvel& plug) {
  Settings s;
  for (int i = 0; i < plug.NParams(); ++i) {
    s.values.push_back(plug.GetParam(i)->Value());
  }
  for (int i = 0; i < plug.NPresets(); ++i) {
    const IPreset* p = plug.GetPresets().Get(i);
    s.names.emplace_back(p->mName);
    s.chunks.emplace_back(p->mChunk.Data(), p->mChunk.Data() + p->mChunk.Size());
  }
  s.current = plug.GetCurrentPresetIdx();
  return s;
}

} // namespace

TEST(CorvelPresetFile, DefaultProgramAndBankMatchTheirListings) {
  auto plug = NewCorvel();
  Bytes program;
  ASSERT_TRUE(plug->MakeProgramFile(program));
  EXPECT_EQ(program.size(), 108u);
  EXPECT_EQ(program, DefaultProgramListing());

  Bytes bank;
  ASSERT_TRUE(plug->MakeBankFile(bank));
  Bytes expected;
  AppendText(expected, "CcnK");
  AppendWord(expected, 156 + 108 - 8);
  AppendText(expected, "FxBk");
  AppendWord(expected, 2);
  AppendText(expected, "Cvl1");
  AppendWord(expected, 30100);
  AppendWord(expected, 1); // programs
  AppendWord(expected, 0); // current program
  expected.resize(expected.size() + 124, 0);
  const Bytes record = DefaultProgramListing();
  expected.insert(expected.end(), record.begin(), record.end());
  EXPECT_EQ(bank, expected);
}

// Every step of every parameter survives save, load, save bit for bit, and
// the load stores it in the current preset as the plain value.
TEST(CorvelPresetFile, EveryStepRoundTrips) {
  auto source = NewCorvel();
  auto target = NewCorvel();
  for (int i = 0; i < source->NParams(); ++i) {
    const IParam* p = source->GetParam(i);
    for (double v = p->GetMin(); v <= p->GetMax(); v += 1.0) {
      source->SetParameterFromHost(i, v);
      Bytes first, second;
      ASSERT_TRUE(source->MakeProgramFile(first));
      ASSERT_TRUE(target->LoadProgramFromBytes(first));
      EXPECT_EQ(target->GetParam(i)->Value(), v) << "parameter " << i;
      ASSERT_TRUE(target->MakeProgramFile(second));
      EXPECT_EQ(first, second) << "parameter " << i << " at " << v;

      double stored = -1.0;
      target->GetPresets().Get(0)->mChunk.Get(&stored, 8 * i);
      EXPECT_EQ(stored, v);

      // A bank holds the stored presets: store the setting first.
      source->ModifyCurrentPreset();
      Bytes bank, bankAgain;
      ASSERT_TRUE(source->MakeBankFile(bank));
      ASSERT_TRUE(target->LoadBankFromBytes(bank));
      EXPECT_EQ(target->GetParam(i)->Value(), v) << "parameter " << i;
      ASSERT_TRUE(target->MakeBankFile(bankAgain));
      EXPECT_EQ(bank, bankAgain) << "parameter " << i << " at " << v;
    }
    source->SetParameterFromHost(i, p->Default());
  }
}

// Each cut of a valid file, and each header field changed, is refused and
// changes nothing.
TEST(CorvelPresetFile, TruncatedOrCorruptedFilesChangeNothing) {
  auto plug = NewCorvel();
  plug->SetParameterFromHost(kLowGainL, 3);
  plug->SetParameterFromHost(kHighpass, 5);
  Bytes program, bank;
  ASSERT_TRUE(plug->MakeProgramFile(program));
  ASSERT_TRUE(plug->MakeBankFile(bank));

  auto fresh = NewCorvel();
  const Settings before = SettingsOf(*fresh);
  auto refused = [&](const Bytes& bytes, bool isBank) {
    std::string error;
    const bool loaded = isBank ? fresh->LoadBankFromBytes(bytes, &error)
                               : fresh->LoadProgramFromBytes(bytes, &error);
    return !loaded && !error.empty() && SettingsOf(*fresh) == before;
  };

  for (const auto& [file, isBank] : {std::pair{program, false}, std::pair{bank, true}}) {
    for (std::size_t n = 0; n < file.size(); ++n) {
      EXPECT_TRUE(refused(Bytes(file.begin(), file.begin() + static_cast<long>(n)), isBank))
          << (isBank ? "bank" : "program") << " cut to " << n;
    }
    Bytes longer = file;
    longer.push_back(0);
    EXPECT_TRUE(refused(longer, isBank));
    // Every header byte (bank header, and the program record's header),
    // except the plug-in version, which is informational, and the name.
    const std::size_t headerEnd = isBank ? FXB_HEADER_BYTES + 28 : 28;
    for (std::size_t at = 0; at < headerEnd; ++at) {
      const std::size_t field = at < 156 ? at : at - 156;
      const bool informational = (field >= 20 && field < 24) || (isBank && at >= 32 && at < 156);
      if (informational) {
        continue;
      }
      Bytes bad = file;
      bad[at] ^= 0x40;
      EXPECT_TRUE(refused(bad, isBank)) << (isBank ? "bank" : "program") << " byte " << at;
    }
  }
  // The same files, whole, load.
  EXPECT_TRUE(fresh->LoadBankFromBytes(bank));
  EXPECT_TRUE(fresh->LoadProgramFromBytes(program));
  EXPECT_EQ(fresh->GetParam(kHighpass)->Value(), 5.0);
}

TEST(CorvelPresetFile, RefusesWhatItCannotTakeWhole) {
  auto plug = NewCorvel();
  Bytes program, bank;
  ASSERT_TRUE(plug->MakeProgramFile(program));
  ASSERT_TRUE(plug->MakeBankFile(bank));
  auto setWord = [](Bytes& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) {
      b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
    }
  };
  struct Case {
    const char* what;
    bool isBank;
    std::size_t at;
    std::uint32_t word;
  };
  const Case cases[] = {
      {"value not a number", false, 56, 0x7FC00000},
      {"value infinite", false, 60, 0x7F800000},
      {"two programs for one preset", true, 24, 2},
      {"current program past the presets", true, 28, 1},
      {"current program negative", true, 28, 0xFFFFFFFF},
      {"opaque chunk form", false, 8, 0x46504368},
      {"bank's program not a number", true, 156 + 56, 0xFFFFFFFF},
  };
  auto fresh = NewCorvel();
  const Settings before = SettingsOf(*fresh);
  for (const Case& c : cases) {
    Bytes bad = c.isBank ? bank : program;
    setWord(bad, c.at, c.word);
    std::string error;
    EXPECT_FALSE(c.isBank ? fresh->LoadBankFromBytes(bad, &error)
                          : fresh->LoadProgramFromBytes(bad, &error))
        << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(SettingsOf(*fresh), before) << c.what;
  }

  // A name that fills all 28 bytes has lost its terminator.
  Bytes unterminated = program;
  std::fill(unterminated.begin() + 28, unterminated.begin() + 56, 'x');
  EXPECT_FALSE(fresh->LoadProgramFromBytes(unterminated));
  EXPECT_EQ(SettingsOf(*fresh), before);
}

TEST(CorvelPresetFile, ValuesOutsideTheRangeAreClampedAndTheNameIsTaken) {
  auto plug = NewCorvel();
  Bytes program;
  ASSERT_TRUE(plug->MakeProgramFile(program));
  auto setWord = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) {
      program[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
    }
  };
  setWord(56, 0x40000000);             // 2.0f
  setWord(56 + 4 * kOutL, 0xBF800000); // -1.0f
  const char name[] = "Warm bus";
  std::copy(name, name + sizeof name, program.begin() + 28);
  ASSERT_TRUE(plug->LoadProgramFromBytes(program));
  EXPECT_EQ(plug->GetParam(kLowGainL)->Value(), 20.0);
  EXPECT_EQ(plug->GetParam(kOutL)->Value(), 0.0);
  EXPECT_STREQ(plug->GetPresetName(0), "Warm bus");
}
