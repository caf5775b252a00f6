// Program and bank files on plug-ins of several shapes, their files on disk,
// and the text dumps.
#include "Base64.h"
#include "PresetFileFormat.h"
#include "TestPlugin.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Three int parameters 0..20 and nPresets presets named "P0", "P1", ...
class ListPlugin : public TestPlugin {
public:
  // The int parameters get defaults 1, 2 and 3, and every preset made here stores those defaults
  // because nothing changes them in between.
  explicit ListPlugin(int nPresets = 3, bool chunks = false)
      : TestPlugin(3, "2-2", nPresets, chunks) {
    for (int i = 0; i < 3; ++i) {
      GetParam(i)->InitInt("p", i + 1, 0, 20);
    }
    for (int i = 0; i < nPresets; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "P%d", i);
      MakeDefaultPreset(name);
    }
  }
  // Reads the three live parameter values, not a stored preset, in parameter order.
  std::vector<double> Values() const {
    return {GetParam(0)->Value(), GetParam(1)->Value(), GetParam(2)->Value()};
  }
  void Set(double a, double b, double c) {
    SetParameterFromHost(0, a);
    SetParameterFromHost(1, b);
    SetParameterFromHost(2, c);
  }
};

// Keeps its state as a count and the values; refuses a state whose count is
// wrong after it has already taken the values it read, as a careless
// plug-in might.
class ChunkPlugin : public ListPlugin {
public:
  ChunkPlugin() : ListPlugin(2, true) {
    // The presets were stored while the base's state format was in force.
    for (int i = 0; i < NPresets(); ++i) {
      // Clearing first matters because the base constructor already stored the plain-values state
      // and Put appends; without it, each chunk would hold the old values followed by the new
      // format.
      GetPresets().Get(i)->mChunk.Clear();
      SerializeState(&GetPresets().Get(i)->mChunk);
    }
  }
  // The state is a 32-bit count followed by the values as SerializeParams writes them, so three
  // parameters give 4 + 24 = 28 bytes.
  bool SerializeState(ByteChunk* pChunk) override {
    const std::int32_t n = NParams();
    pChunk->Put(&n);
    return SerializeParams(pChunk);
  }
  int UnserializeState(ByteChunk* pChunk, int pos) override {
    std::int32_t n = 0;
    pos = pChunk->Get(&n, pos);
    // Values are applied as they are read, bounded by both the stored count and the plug-in's own
    // count, and the loop stops at the first failed read.
    for (int i = 0; i < n && i < NParams() && pos >= 0; ++i) {
      double v = 0.0;
      pos = pChunk->Get(&v, pos);
      GetParam(i)->Set(v);
    }
    // A count that differs from NParams is refused only after values were applied; with a count of
    // 2, the first two parameters have already changed when -1 comes back.
    return n == NParams() ? pos : -1;
  }
};

// This holds everything a failed load could disturb: live values, preset names, stored chunks and
// the current index. The defaulted == compares all of them.
struct Snapshot {
  std::vector<double> values;
  std::vector<std::string> names;
  std::vector<Bytes> chunks;
  int current;
  bool operator==(const Snapshot&) const = default;
};

Snapshot SnapshotOf(ListPlugin& plug) {
  Snapshot s{plug.Values(), {}, {}, plug.GetCurrentPresetIdx()};
  for (int i = 0; i < plug.NPresets(); ++i) {
    const IPreset* p = plug.GetPresets().Get(i);
    s.names.emplace_back(p->mName);
    s.chunks.emplace_back(p->mChunk.Data(), p->mChunk.Data() + p->mChunk.Size());
  }
  return s;
}

// Reads the whole file as raw bytes so byte layouts and exact contents can be compared.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const fs::path& path) {
  const Bytes b = ReadFile(path);
  return std::string(b.begin(), b.end());
}

class PresetFileOnDisk : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test gets a fresh directory named by process id and test name, so concurrent runs and
    // tests never share files; TearDown removes it with all its contents.
    mDir = fs::temp_directory_path() /
           ("corvel-presetfile-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(mDir);
  }
  void TearDown() override { fs::remove_all(mDir); }
  std::string Path(const char* name) const { return (mDir / name).string(); }
  // Counts directory entries, so a save that leaves a temporary file behind shows up.
  std::size_t Entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(mDir), {}));
  }
  fs::path mDir;
};

} // namespace

TEST(PresetFile, BankCarriesEveryPresetAndTheCurrentOne) {
  ListPlugin source;
  // The live values of preset 0 change here but are never stored into it.
  source.Set(4, 5, 6);
  source.RestorePreset(1);
  source.Set(7, 8, 9);
  // Preset 1 now stores 7, 8 and 9 under the name Second. Restoring preset 2 leaves the defaults
  // live and makes 2 the current index.
  source.ModifyCurrentPreset("Second");
  source.RestorePreset(2);
  Bytes bank;
  ASSERT_TRUE(source.MakeBankFile(bank));
  // Each of the three programs holds a program header plus 12 bytes of data for its three
  // parameters.
  EXPECT_EQ(bank.size(), FXB_HEADER_BYTES + 3u * (FXP_HEADER_BYTES + 12u));

  ListPlugin target;
  ASSERT_TRUE(target.LoadBankFromBytes(bank));
  EXPECT_EQ(target.GetCurrentPresetIdx(), 2);
  EXPECT_STREQ(target.GetPresetName(1), "Second");
  // The live values come from the bank's current program, preset 2, which still holds the
  // defaults.
  EXPECT_EQ(target.Values(), (std::vector<double>{1, 2, 3}));
  target.RestorePreset(1);
  EXPECT_EQ(target.Values(), (std::vector<double>{7, 8, 9}));
  Bytes again;
  target.RestorePreset(2);
  ASSERT_TRUE(target.MakeBankFile(again));
  // With the same current index restored, a re-export matches the original byte for byte.
  EXPECT_EQ(again, bank);

  // More programs than this plug-in has presets: refused whole.
  ListPlugin small(2);
  const Snapshot before = SnapshotOf(small);
  std::string error;
  // Three programs cannot fit into two presets, so the whole bank is refused with the count in the
  // error text, and nothing in the plug-in changes.
  EXPECT_FALSE(small.LoadBankFromBytes(bank, &error));
  EXPECT_NE(error.find("3 programs"), std::string::npos) << error;
  EXPECT_EQ(SnapshotOf(small), before);
}

TEST(PresetFile, ProgramGoesIntoTheCurrentPresetUnderItsName) {
  ListPlugin source;
  source.Set(11, 12, 13);
  source.ModifyCurrentPreset("A name of thirty characters!!");
  Bytes program;
  // The name field starts at offset 28 of the program file; the 29-character name is cut to 27 so
  // the terminator fits.
  ASSERT_TRUE(source.MakeProgramFile(program));
  // At most 27 bytes of the name and a terminator.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&program[28])),
            "A name of thirty characters");

  ListPlugin target;
  // The load goes into whichever preset is current, here preset 1, and the other presets keep
  // their names.
  target.RestorePreset(1);
  ASSERT_TRUE(target.LoadProgramFromBytes(program));
  EXPECT_EQ(target.Values(), (std::vector<double>{11, 12, 13}));
  EXPECT_EQ(target.GetCurrentPresetIdx(), 1);
  EXPECT_STREQ(target.GetPresetName(1), "A name of thirty characters");
  EXPECT_STREQ(target.GetPresetName(0), "P0");
  // Switching away and back shows the loaded values were stored into preset 1, not only applied
  // live.
  target.RestorePreset(0);
  target.RestorePreset(1);
  EXPECT_EQ(target.Values(), (std::vector<double>{11, 12, 13}));

  // Another plug-in's program changes nothing.
  TestPlugin other(3);
  Bytes foreign;
  ASSERT_TRUE(other.MakeProgramFile(foreign));
  // Flipping one bit at offset 19 makes the file's identity differ from the target's, so the
  // loader must reject it before changing any preset.
  foreign[19] ^= 1;
  const Snapshot before = SnapshotOf(target);
  EXPECT_FALSE(target.LoadProgramFromBytes(foreign));
  EXPECT_EQ(SnapshotOf(target), before);
}

TEST(PresetFile, OpaqueChunkFormsRoundTripAndRollBackWhenRefused) {
  ChunkPlugin source;
  source.Set(9, 10, 11);
  Bytes program, bank;
  ASSERT_TRUE(source.MakeProgramFile(program));
  // Bytes 8 to 11 of a chunk-form program hold its format tag; the bank carries the matching bank
  // tag.
  EXPECT_EQ(std::string(program.begin() + 8, program.begin() + 12), "FPCh");
  // The plug-in's chunk starts with its header, in native order.
  EXPECT_EQ(Bytes(program.begin() + 60, program.begin() + 68),
            (Bytes{0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00}));
  // Stores 9, 10 and 11 into preset 0 so the bank carries them.
  source.ModifyCurrentPreset("Stored");
  ASSERT_TRUE(source.MakeBankFile(bank));
  EXPECT_EQ(std::string(bank.begin() + 8, bank.begin() + 12), "FBCh");

  ChunkPlugin target;
  ASSERT_TRUE(target.LoadProgramFromBytes(program));
  EXPECT_EQ(target.Values(), (std::vector<double>{9, 10, 11}));
  ChunkPlugin target2;
  ASSERT_TRUE(target2.LoadBankFromBytes(bank));
  // Loading the bank renames preset 0 and makes its stored values live.
  EXPECT_STREQ(target2.GetPresetName(0), "Stored");
  EXPECT_EQ(target2.Values(), (std::vector<double>{9, 10, 11}));

  // A chunk whose count is wrong: the plug-in takes values, then refuses.
  ChunkPlugin victim;
  victim.Set(1, 1, 1);
  const Snapshot before = SnapshotOf(victim);
  Bytes badProgram = program;
  // The plug-in's chunk starts at offset 60 with an 8-byte header, so offset 68 is the first byte
  // of the count. A count of 2 differs from the three parameters, so ChunkPlugin applies two
  // values and then fails, and the loader must undo both.
  badProgram[68] = 2; // the count, native order
  EXPECT_FALSE(victim.LoadProgramFromBytes(badProgram));
  EXPECT_EQ(SnapshotOf(victim), before);
  Bytes badBank = bank;
  // The count inside the second preset's state: after the first preset's
  // name, flag and state were taken.
  const std::size_t second = 160 + 8 + (4 + 6 + 1 + 4 + 24);
  badBank[second + 4 + 2 + 1] = 7;
  // This failure comes after preset 0 has already been replaced from the bank, so the snapshot
  // check covers stored chunks and names, not only live values.
  EXPECT_FALSE(victim.LoadBankFromBytes(badBank));
  EXPECT_EQ(SnapshotOf(victim), before);

  // A plug-in that keeps parameters refuses both forms.
  ListPlugin plain;
  // A plug-in without opaque chunks refuses both chunk-form programs and chunk-form banks.
  EXPECT_FALSE(plain.LoadProgramFromBytes(program));
  EXPECT_FALSE(plain.LoadBankFromBytes(bank));
}

TEST(PresetFile, PluginChunkHeader) {
  ListPlugin plug;
  ByteChunk chunk;
  std::int32_t junk = 5;
  chunk.Put(&junk);
  // The header replaces what the chunk held: the four junk bytes are gone and eight bytes remain.
  plug.InitChunkWithPluginVer(&chunk);
  EXPECT_EQ(chunk.Size(), 8);
  int pos = 0;
  // Reading at 0 returns the version that was written and moves past the 8-byte header.
  EXPECT_EQ(plug.GetPluginVerFromChunk(&chunk, &pos), 0x00010000);
  EXPECT_EQ(pos, 8);
  pos = 4; // not at the header
  // At a position that does not hold the header, the result is 0 and the position is left
  // unchanged.
  EXPECT_EQ(plug.GetPluginVerFromChunk(&chunk, &pos), 0);
  EXPECT_EQ(pos, 4);
  chunk.Resize(6); // the version does not fit
  pos = 0;
  plug.GetPluginVerFromChunk(&chunk, &pos);
  // A header that is cut short sets the position to -1, the same failure marker the other readers
  // use.
  EXPECT_EQ(pos, -1);
}

TEST(Base64, EncodesWithPaddingAndDecodesBack) {
  const struct {
    Bytes bytes;
    const char* text;
  } cases[] = {{{}, ""},
               {{'a', 'b', 'c'}, "YWJj"},
               {{0x00, 0x01}, "AAE="},
               {{0xFF}, "/w=="},
               {{0xFB, 0xEF, 0xBE, 0x00}, "++++AA=="}};
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeBase64(c.bytes.data(), c.bytes.size()), c.text);
    // The buffer has one byte more than the payload, filled with 0xAA, and that byte is dropped
    // before the comparison.
    Bytes back(c.bytes.size() + 1, 0xAA);
    DecodeBase64(c.text, back.data(), static_cast<int>(back.size()));
    back.pop_back();
    EXPECT_EQ(back, c.bytes) << c.text;
  }
}

TEST_F(PresetFileOnDisk, SaveAndLoadFilesReportingEveryFailure) {
  ListPlugin plug;
  plug.Set(3, 4, 5);
  ASSERT_TRUE(plug.SaveProgramAsFXP(Path("a.fxp").c_str()));
  ASSERT_TRUE(plug.SaveBankAsFXB(Path("a.fxb").c_str()));
  EXPECT_EQ(Entries(), 2u); // no temporary left behind

  ListPlugin other;
  ASSERT_TRUE(other.LoadProgramFromFXP(Path("a.fxp").c_str()));
  EXPECT_EQ(other.Values(), (std::vector<double>{3, 4, 5}));
  ASSERT_TRUE(other.LoadBankFromFXB(Path("a.fxb").c_str()));

  const Snapshot before = SnapshotOf(other);
  std::string error;
  // An empty path fails; the error text is checked only in the cases below.
  EXPECT_FALSE(other.LoadProgramFromFXP("", &error));
  EXPECT_FALSE(other.LoadProgramFromFXP(Path("missing.fxp").c_str(), &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
  // Passing the directory itself must fail on the file-type check rather than on reading.
  EXPECT_FALSE(other.LoadBankFromFXB(mDir.c_str(), &error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  // Far larger than any preset file: refused before it is read.
  fs::resize_file(Path("a.fxp"), MAX_PRESET_FILE_BYTES + 1);
  // The file has grown past MAX_PRESET_FILE_BYTES, so the size check rejects it without reading
  // it.
  EXPECT_FALSE(other.LoadProgramFromFXP(Path("a.fxp").c_str(), &error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  EXPECT_FALSE(other.LoadProgramFromFXP(Path("a.fxb").c_str(), &error)); // a bank
  // None of the failed loads above touched values, names, chunks or the current index.
  EXPECT_EQ(SnapshotOf(other), before);

  EXPECT_FALSE(plug.SaveProgramAsFXP("", &error));
  // A missing parent folder makes the save fail and fills in the error text.
  EXPECT_FALSE(plug.SaveBankAsFXB(Path("no/such/folder.fxb").c_str(), &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(PresetFileOnDisk, FailedSaveKeepsTheOldFile) {
  ListPlugin plug;
  ASSERT_TRUE(plug.SaveProgramAsFXP(Path("keep.fxp").c_str()));
  // Read-only for the owner: a replacing save must still succeed, as the last step checks, and
  // must keep these permission bits.
  fs::permissions(Path("keep.fxp"), fs::perms::owner_read | fs::perms::group_read);
  const Bytes old = ReadFile(Path("keep.fxp"));
  plug.Set(20, 20, 20);

  // A file size limit below a program file's size makes the write fail
  // part way, as a full disk would.
  std::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, going over RLIMIT_FSIZE makes the write fail instead of ending the
  // process; the old limit is saved so it can be put back.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // 40 bytes is less than a program file's size, so the save fails part way through writing.
  small.rlim_cur = 40;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool saved1 = plug.SaveProgramAsFXP(Path("keep.fxp").c_str(), &error);
  // The limit is restored right after the save, before any check that could end the test early.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(saved1);
  EXPECT_NE(error.find("write error"), std::string::npos) << error;
  // The old contents survive and the original file is the only entry left, so the partial output
  // was discarded.
  EXPECT_EQ(ReadFile(Path("keep.fxp")), old);
  EXPECT_EQ(Entries(), 1u);

  // A successful save replaces it and keeps its permissions.
  ASSERT_TRUE(plug.SaveProgramAsFXP(Path("keep.fxp").c_str()));
  EXPECT_NE(ReadFile(Path("keep.fxp")), old);
  EXPECT_EQ(fs::status(Path("keep.fxp")).permissions(),
            fs::perms::owner_read | fs::perms::group_read);
}

TEST_F(PresetFileOnDisk, DumpsAreCSource) {
  TestPlugin plug(4, "2-2", 2);
  plug.GetParam(0)->InitBool("on", true);
  plug.GetParam(1)->InitInt("steps", 10, 0, 20);
  plug.GetParam(2)->InitDouble("gain", -1.25, -10.0, 10.0, 0.01);
  plug.GetParam(3)->InitEnum("mode", 2, 3);
  // The name holds a quote, a backslash and a newline so the bank dump's escaping is exercised.
  plug.MakeDefaultPreset("Say \"hi\"\\\n");
  const char* names[] = {"kOn", "kSteps", "kGain", "kMode"};
  ASSERT_TRUE(plug.DumpPresetSrcCode(Path("src.txt").c_str(), names));
  // The source dump writes a fixed placeholder name, then one line per parameter with its symbol
  // from names: bools as true or false, ints plainly, doubles with six decimals.
  EXPECT_EQ(ReadText(Path("src.txt")), "  MakePresetFromNamedParams(\"name\", 4,\n"
                                       "    kOn, true,\n"
                                       "    kSteps, 10,\n"
                                       "    kGain, -1.250000,\n"
                                       "    kMode, 2);\n");
  const char* missing[] = {"kOn", nullptr, "kGain", "kMode"};
  std::string error;
  // A null entry or a null array is refused, and no file is created.
  EXPECT_FALSE(plug.DumpPresetSrcCode(Path("bad.txt").c_str(), missing, &error));
  EXPECT_FALSE(plug.DumpPresetSrcCode(Path("bad.txt").c_str(), nullptr, &error));
  EXPECT_FALSE(fs::exists(Path("bad.txt")));

  ASSERT_TRUE(plug.DumpPresetBlob(Path("blob.txt").c_str()));
  const std::string blob = ReadText(Path("blob.txt"));
  EXPECT_EQ(blob.rfind("MakePresetFromBlob(\"name\", \"", 0), 0u) << blob;
  // The blob size is 32, four parameter values of 8 bytes each.
  EXPECT_NE(blob.find("\", 32);\n"), std::string::npos) << blob;

  ASSERT_TRUE(plug.DumpBankBlob(Path("bank.txt").c_str()));
  const std::string bank = ReadText(Path("bank.txt"));
  // Quote and backslash are escaped with a backslash, and the newline is written as an octal
  // escape.
  EXPECT_EQ(bank.rfind("MakePresetFromBlob(\"Say \\\"hi\\\"\\\\\\012\", \"", 0), 0u) << bank;
  // The uninitialised second preset has an empty chunk.
  EXPECT_NE(bank.find("MakePresetFromBlob(\"empty\", \"\", 0);\n"), std::string::npos) << bank;

  // No presets at all: an empty bank dump, and no current preset to dump.
  TestPlugin none(1, "2-2", 1);
  // Pruning removes the only preset because it was never made, which leaves none.
  none.PruneUninitializedPresets();
  ASSERT_TRUE(none.DumpBankBlob(Path("none.txt").c_str()));
  EXPECT_EQ(ReadText(Path("none.txt")), "");
  // With no current preset the blob dump fails and creates no file.
  EXPECT_FALSE(none.DumpPresetBlob(Path("none-blob.txt").c_str(), &error));
  EXPECT_FALSE(fs::exists(Path("none-blob.txt")));
}
