/*
 * Unit tests for plug-in state handling. They cover ByteChunk's typed appends and bounds-checked
 * reads, Base64 decoding into a fixed size, and restoring parameter values with clamping. They
 * also cover the preset list's make, restore, rename, prune and round-trip rules. Expected chunks
 * are built with ChunkOf and compared byte for byte through Bytes against what the plug-in stores.
 */
#include "Base64.h"
#include "TestPlugin.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

// Each double adds 8 bytes in native order, so three values give the same 24-byte state
// SerializeParams produces.
ByteChunk ChunkOf(std::vector<double> values) {
  ByteChunk c;
  for (double v : values) {
    c.Put(&v);
  }
  return c;
}

std::vector<std::uint8_t> Bytes(const ByteChunk& c) {
  return std::vector<std::uint8_t>(c.Data(), c.Data() + c.Size());
}

// Three int parameters 0..20 with defaults 1, 2, 3.
class StatePlugin : public TestPlugin {
public:
  explicit StatePlugin(int nPresets = 1) : TestPlugin(3, "2-2", nPresets) {
    for (int i = 0; i < 3; ++i) {
      GetParam(i)->InitInt("p", i + 1, 0, 20);
    }
  }
  std::vector<double> Values() const {
    return {GetParam(0)->Value(), GetParam(1)->Value(), GetParam(2)->Value()};
  }
};

} // namespace

TEST(ByteChunk, TypedAppendsAndReadsByPosition) {
  ByteChunk c;
  // An empty chunk has no storage yet.
  EXPECT_EQ(c.Data(), nullptr);
  // A string is a 32-bit length, here 3 in native order, followed by its characters with no
  // terminator, so 4 + 3 = 7; the call returns the new size.
  EXPECT_EQ(c.PutString("abc"), 7);
  EXPECT_EQ(Bytes(c), (std::vector<std::uint8_t>{3, 0, 0, 0, 'a', 'b', 'c'}));
  Core_String s;
  // Reads return the position just past what they consumed.
  EXPECT_EQ(c.GetString(&s, 0), 7);
  EXPECT_STREQ(s.Get(), "abc");

  c.PutString("");
  // An empty string still takes its 4-byte length, moving the position from 7 to 11.
  EXPECT_EQ(c.GetString(&s, 7), 11);
  EXPECT_STREQ(s.Get(), "");

  std::uint8_t two = 2;
  c.Put(&two);
  bool flag = false;
  // A stored byte of 2 reads as true.
  EXPECT_EQ(c.GetBool(&flag, 11), 12);
  EXPECT_TRUE(flag);

  std::int32_t v = 77;
  // Reading 4 bytes at position 10 would pass the 12-byte end, so the result is -1 and the target
  // is left unchanged.
  EXPECT_EQ(c.Get(&v, 10), -1); // runs past the end
  EXPECT_EQ(v, 77);
  EXPECT_EQ(c.Get(&v, -1), -1);
  // INT_MAX - 1 plus 4 would overflow int, so the read is refused as out of range.
  EXPECT_EQ(c.Get(&v, INT_MAX - 1), -1);
}

TEST(ByteChunk, BadStringLengthsReadNothingOutOfBounds) {
  struct Case {
    std::int32_t len;
    int expected;
  } cases[] = {
      {100, 104},    // beyond the chunk: the end is returned, the string untouched
      {-4, -1},      // a negative length is malformed
      {INT_MAX, -1}, // an end beyond any position
  };
  for (const Case& cs : cases) {
    ByteChunk c;
    c.Put(&cs.len);
    c.PutBytes("xy", 2);
    Core_String s("keep");
    EXPECT_EQ(c.GetString(&s, 0), cs.expected) << cs.len;
    // In every case the destination string keeps its old text.
    EXPECT_STREQ(s.Get(), "keep");
  }
  // A string stops early at a zero byte inside its data.
  ByteChunk c;
  std::int32_t len = 3;
  c.Put(&len);
  c.PutBytes("a\0b", 3);
  Core_String s;
  // The position still moves past all three bytes, even though the text ends at the zero byte.
  EXPECT_EQ(c.GetString(&s, 0), 7);
  EXPECT_STREQ(s.Get(), "a");
}

TEST(ByteChunk, AppendCopiesBytesUnprefixed) {
  ByteChunk a = ChunkOf({1.0});
  ByteChunk b;
  b.PutBool(true);
  // Append copies a's 8 bytes with no length prefix, giving 1 + 8 = 9, and returns the new size.
  EXPECT_EQ(b.Append(&a), 9);
  EXPECT_EQ(b.Append(&b), 18); // appending a chunk to itself doubles it
  // A null source adds nothing and returns the unchanged size.
  EXPECT_EQ(b.Append(nullptr), 18);
}

TEST(Base64, DecodesIntoAFixedSize) {
  struct Case {
    const char* text;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"AAE=", {0x00, 0x01, 0x00, 0x00}}, // stops at padding; the rest stays zero
      {"YWJj", {'a', 'b', 'c', 0x00}},
      {"YW*j", {'a', 0x00, 0x00, 0x00}},     // an invalid character ends decoding
      {"YWJjZGVmZ2g", {'a', 'b', 'c', 'd'}}, // longer than the chunk: the rest is ignored
  };
  for (const Case& c : cases) {
    // The buffer is prefilled with 9, which shows that every byte not decoded ends as zero, so the
    // output is cleared before decoding.
    std::uint8_t out[4] = {9, 9, 9, 9};
    DecodeBase64(c.text, out, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), c.bytes) << c.text;
  }
}

TEST(State, ParamsRoundTripAndClamp) {
  StatePlugin plug;
  ByteChunk c;
  ASSERT_TRUE(plug.SerializeParams(&c));
  EXPECT_EQ(c.Size(), 24);
  // Three parameters take 8 bytes each, and the return is the position just after them.
  EXPECT_EQ(plug.UnserializeParams(&c, 0), 24);
  EXPECT_EQ(plug.Values(), (std::vector<double>{1, 2, 3}));

  ByteChunk longer = ChunkOf({4, 99, -7, 123});
  EXPECT_EQ(plug.UnserializeParams(&longer, 0), 24); // trailing bytes are ignored
  // Out-of-range values are clamped to 0..20: 99 becomes 20 and -7 becomes 0.
  EXPECT_EQ(plug.Values(), (std::vector<double>{4, 20, 0}));
  // Each call records three parameter changes, so two calls give six.
  EXPECT_EQ(plug.mChanged.size(), 6u);
}

TEST(State, AShortChunkAppliesWhatItHoldsAndLeavesTheRest) {
  StatePlugin plug;
  ByteChunk c = ChunkOf({7, 8});
  c.PutBytes("\1\2\3\4", 4); // 20 bytes: parameter 2 is cut off
  // Two values are applied before the third read fails; the result is -1 and parameter 2 keeps its
  // value of 3.
  EXPECT_EQ(plug.UnserializeParams(&c, 0), -1);
  EXPECT_EQ(plug.Values(), (std::vector<double>{7, 8, 3}));
  EXPECT_EQ(plug.mChanged.size(), 3u); // the effect still hears every parameter

  ByteChunk empty;
  EXPECT_EQ(plug.UnserializeParams(&empty, 0), -1);
  // An empty or null chunk fails without changing any value.
  EXPECT_EQ(plug.UnserializeParams(nullptr, 0), -1);
  EXPECT_EQ(plug.Values(), (std::vector<double>{7, 8, 3}));
}

TEST(State, CompareState) {
  StatePlugin plug;
  std::vector<double> stored = {0.0, 1, 2, 3}; // startPos 1 counts doubles
  EXPECT_TRUE(plug.CompareState(reinterpret_cast<const unsigned char*>(stored.data()), 1));
  stored[2] += 1e-4;
  // A difference of 1e-4 in one stored value is enough to make the comparison fail.
  EXPECT_FALSE(plug.CompareState(reinterpret_cast<const unsigned char*>(stored.data()), 1));
}

TEST(Presets, DefaultPresetRestoreAndNames) {
  StatePlugin plug;
  plug.MakeDefaultPreset("-", 1);
  plug.GetParam(0)->Set(15);
  // Restoring preset 0 puts back the defaults it captured, undoing the Set.
  EXPECT_TRUE(plug.RestorePreset(0));
  EXPECT_EQ(plug.Values(), (std::vector<double>{1, 2, 3}));
  EXPECT_FALSE(plug.RestorePreset(1));
  EXPECT_FALSE(plug.RestorePreset(-1));
  EXPECT_STREQ(plug.GetPresetName(0), "-");
  // Indices out of range return an empty name.
  EXPECT_STREQ(plug.GetPresetName(-1), "");
  EXPECT_STREQ(plug.GetPresetName(1), "");
  EXPECT_TRUE(plug.RestorePreset("-"));
  // Empty and unknown names are refused.
  EXPECT_FALSE(plug.RestorePreset(""));
  EXPECT_FALSE(plug.RestorePreset("nope"));
}

TEST(Presets, RestoringAnEmptySlotCapturesTheSettingsAsAUserPreset) {
  StatePlugin plug(3);
  plug.MakePreset("user preset 1", 1, 1, 1);
  plug.MakePreset("x", 2, 2, 2);
  plug.GetParam(1)->Set(9);
  // Slot 2 was never made, so restoring it stores the live values 1, 9 and 3 under a generated
  // name and makes it current. The two MakePreset calls did not change the live values.
  EXPECT_TRUE(plug.RestorePreset(2));
  EXPECT_STREQ(plug.GetPresetName(2), "user preset 2");
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 2);
  EXPECT_EQ(Bytes(plug.GetPresets().Get(2)->mChunk), Bytes(ChunkOf({1, 9, 3})));
}

TEST(Presets, AShortPresetIsNotRestored) {
  StatePlugin plug(2);
  plug.MakeDefaultPreset("-", 1);
  ByteChunk shortChunk = ChunkOf({5});
  plug.MakePresetFromChunk("short", &shortChunk);
  // A one-double chunk cannot fill three parameters, so the restore fails and the current index
  // stays 0.
  EXPECT_FALSE(plug.RestorePreset(1));
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 0);
}

TEST(Presets, MakeOperations) {
  StatePlugin plug(4);
  // With one index and value pair, parameter 2 takes 7 and the others keep their defaults.
  plug.MakePresetFromNamedParams("named", 1, 2, 7);
  EXPECT_EQ(Bytes(plug.GetPresets().Get(0)->mChunk), Bytes(ChunkOf({1, 2, 7})));
  plug.MakePresetFromNamedParams("bad index", 2, 9, 1, 0, 5); // stops at the unknown index
  // Index 9 does not exist, so neither pair is applied and the preset holds the defaults.
  EXPECT_EQ(Bytes(plug.GetPresets().Get(1)->mChunk), Bytes(ChunkOf({1, 2, 3})));
  plug.MakePresetFromBlob("blob", "AAE=", 4);
  // Decoding fills exactly the given size of 4 bytes.
  EXPECT_EQ(Bytes(plug.GetPresets().Get(2)->mChunk), (std::vector<std::uint8_t>{0, 1, 0, 0}));
  plug.EnsureDefaultPreset();
  // The last unmade slot is filled and named Empty.
  EXPECT_STREQ(plug.GetPresetName(3), "Empty");
  plug.MakePreset("no room", 1, 1, 1); // nothing happens when all are made
  EXPECT_EQ(plug.NPresets(), 4);

  StatePlugin pruned(3);
  pruned.MakePreset("only", 0, 0, 0);
  // Slots that were never made are removed, leaving only the one made preset.
  pruned.PruneUninitializedPresets();
  EXPECT_EQ(pruned.NPresets(), 1);
  EXPECT_STREQ(pruned.GetPresetName(0), "only");
}

TEST(Presets, ModifyCurrentPreset) {
  StatePlugin plug;
  plug.MakeDefaultPreset(nullptr, 1);
  // A null name becomes Empty.
  EXPECT_STREQ(plug.GetPresetName(0), "Empty");
  plug.GetParam(2)->Set(11);
  plug.ModifyCurrentPreset("mine");
  EXPECT_STREQ(plug.GetPresetName(0), "mine");
  // The rename also stores the live values into the current preset again.
  EXPECT_EQ(Bytes(plug.GetPresets().Get(0)->mChunk), Bytes(ChunkOf({1, 2, 11})));
}

TEST(Presets, PresetListRoundTrips) {
  StatePlugin source(3);
  source.MakePreset("one", 1, 2, 3);
  source.MakePreset("two", 4, 5, 6);
  ByteChunk c;
  ASSERT_TRUE(source.SerializePresets(&c));

  StatePlugin target(3);
  // The whole list is consumed, so the return equals the chunk size.
  EXPECT_EQ(target.UnserializePresets(&c, 0), c.Size());
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(target.GetPresetName(i), source.GetPresetName(i));
    EXPECT_EQ(target.GetPresets().Get(i)->mInitialized, source.GetPresets().Get(i)->mInitialized);
  }
  EXPECT_TRUE(target.GetPresets().Get(1)->mChunk.IsEqual(source.GetPresets().Get(1)->mChunk));
  // The current preset (0) was restored afterwards.
  EXPECT_EQ(target.Values(), (std::vector<double>{1, 2, 3}));

  // A truncated list reads what it can and reports the failure.
  ByteChunk cut;
  cut.PutBytes(c.Data(), 10);
  StatePlugin partial(3);
  // Ten bytes cannot hold the full list, so the read returns -1.
  EXPECT_EQ(partial.UnserializePresets(&cut, 0), -1);
}

// A list that marks a stored preset empty leaves its bytes behind; whatever
// fills the slot later holds one state, not the old bytes and a state.
TEST(Presets, AnEmptiedSlotIsFilledWithOneState) {
  StatePlugin source(2);
  source.MakePreset("one", 1, 2, 3);
  ByteChunk list;
  ASSERT_TRUE(source.SerializePresets(&list));
  StatePlugin target(2);
  target.MakePreset("a", 4, 5, 6);
  target.MakePreset("b", 7, 8, 9);
  ASSERT_GT(target.UnserializePresets(&list, 0), 0); // marks preset 1 empty
  ASSERT_FALSE(target.GetPresets().Get(1)->mInitialized);

  // Restoring the emptied slot captures the live values as one 24-byte state, discarding the bytes
  // the list left behind.
  ASSERT_TRUE(target.RestorePreset(1));
  EXPECT_EQ(target.GetPresets().Get(1)->mChunk.Size(), 24);
  ByteChunk again;
  ASSERT_TRUE(target.SerializePresets(&again));
  StatePlugin reader(2);
  // A second round trip reads cleanly to the end, so no stale bytes were written.
  EXPECT_EQ(reader.UnserializePresets(&again, 0), again.Size());

  StatePlugin maker(2);
  ASSERT_GT(maker.UnserializePresets(&list, 0), 0);
  // Stale bytes placed in the empty slot must not survive MakePreset.
  maker.GetPresets().Get(1)->mChunk.PutBytes("old", 3);
  maker.MakePreset("made", 1, 1, 1);
  EXPECT_EQ(maker.GetPresets().Get(1)->mChunk.Size(), 24);
}

TEST(Presets, UserPresetName) {
  Core_PtrList<IPreset> presets;
  char name[MAX_PRESET_NAME_LEN];
  // With an empty list the first generated name is numbered 1.
  MakeDefaultUserPresetName(&presets, name);
  EXPECT_STREQ(name, "user preset 1");
  IPreset a, b;
  a.SetName("user preset 1");
  b.SetName("my user preset");
  presets.Add(&a);
  presets.Add(&b);
  MakeDefaultUserPresetName(&presets, name);
  // After one exact generated name and one name that merely contains the phrase, the next number
  // is 3.
  EXPECT_STREQ(name, "user preset 3");
  // SetName does not mark a preset as made, so the first preset in the list is returned.
  EXPECT_EQ(GetNextUninitializedPreset(&presets), &a);
}
