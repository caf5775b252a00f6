// Bundles found by identifier over a bundle folder, and the property-list
// reader behind their Info.plist.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CorvelMac/AUPlatform.h"
#include "CorvelMac/HostSupport.h"

namespace fs = std::filesystem;

namespace {

std::string textOf(CFStringRef string) {
  const char* text = CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
  return text != nullptr ? text : "<none>";
}

std::string pathOf(CFURLRef url) {
  char path[4096];
  return CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path)
             ? path
             : "<none>";
}

// The true argument marks the path as a directory. The length is the byte count of the narrow path
// string, so no terminator is relied on.
CFURLRef urlOf(const fs::path& path) {
  const std::string text = path.string();
  return CFURLCreateFromFileSystemRepresentation(nullptr,
                                                 reinterpret_cast<const UInt8*>(text.c_str()),
                                                 static_cast<CFIndex>(text.size()), true);
}

// Parent folders are created first, so one call can write a file deep inside the bundle. Binary
// mode keeps the bytes exactly as given.
void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A bundle folder laid out as a plug-in's: Info.plist, an executable and resources.
class BundleFolder : public ::testing::Test {
protected:
  // The process id and the test name keep concurrent test programs and separate tests out of each
  // other's folders. remove_all clears whatever an earlier run left behind.
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("corvel-platform-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    bundlePath = root / "Test.component";
    // Each test gets its own identifier because the bundle registry keeps bundles after their last
    // release, as IsFoundByIdentifierOnceCreated checks. A shared identifier would let one test
    // find another's bundle.
    identifier = "com.corvel.test." +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The identifier is spliced between two raw strings. The dictionary has three top-level keys,
    // which InfoDictionaryCarriesTheComponentEntries counts. The XML comment must add no entry,
    // and &amp; must come back as a single ampersand.
    writeFile(bundlePath / "Contents/Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//x//DTD PLIST 1.0//EN" "x">
<plist version="1.0">
<dict>
  <key>CFBundleIdentifier</key><string>)" + identifier +
                                                      R"(</string>
  <key>CFBundleExecutable</key><string>Test</string>
  <!-- one component -->
  <key>AudioComponents</key>
  <array>
    <dict>
      <key>type</key><string>aufx</string>
      <key>name</key><string>Duskfield &amp; Co: Test</string>
      <key>version</key><integer>196864</integer>
      <key>factoryFunction</key><string>Test_Factory</string>
    </dict>
  </array>
</dict>
</plist>
)");
    fs::create_directories(bundlePath / "Contents/MacOS");
    // copy_file throws if the target exists, which the remove_all above prevents. The copied
    // executable must export CorvelTest_Answer, which ExecutableLoadsAndGivesItsFunctions calls.
    fs::copy_file(FAKE_BUNDLE_EXECUTABLE, bundlePath / "Contents/MacOS/Test");
    writeFile(bundlePath / "Contents/Resources/img/BG.png", "png");
  }
  // Only the folder is removed; a bundle created from it stays in the identifier registry.
  void TearDown() override { fs::remove_all(root); }

  // The URL is released once the bundle is made. The caller owns the returned reference and
  // releases it.
  CFBundleRef createBundle() {
    CFURLRef url = urlOf(bundlePath);
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    return bundle;
  }

  fs::path root;
  fs::path bundlePath;
  std::string identifier;
};

// Before creation the identifier finds nothing. A second create of the same folder returns the
// same object, and each create is balanced by its own CFRelease.
TEST_F(BundleFolder, IsFoundByIdentifierOnceCreated) {
  CFStringRef id = CFStringCreateWithCString(nullptr, identifier.c_str(), kCFStringEncodingUTF8);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(id), nullptr);
  CFBundleRef bundle = createBundle();
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(CFGetTypeID(bundle), CFBundleGetTypeID());
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(id), bundle);
  EXPECT_EQ(textOf(CFBundleGetIdentifier(bundle)), identifier);
  CFBundleRef again = createBundle();
  EXPECT_EQ(again, bundle) << "one bundle per folder";
  CFURLRef url = CFBundleCopyBundleURL(bundle);
  EXPECT_EQ(pathOf(url), bundlePath.string());
  CFRelease(url);
  CFRelease(again);
  CFRelease(bundle);
  // The pointer is only compared after the releases, never dereferenced.
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(id), bundle) << "the registry keeps it";
  CFRelease(id);
}

TEST_F(BundleFolder, InfoDictionaryCarriesTheComponentEntries) {
  CFBundleRef bundle = createBundle();
  const auto* components = static_cast<CFArrayRef>(
      CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("AudioComponents")));
  ASSERT_EQ(CFGetTypeID(components), CFArrayGetTypeID());
  ASSERT_EQ(CFArrayGetCount(components), 1);
  const auto* entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(components, 0));
  EXPECT_EQ(textOf(static_cast<CFStringRef>(CFDictionaryGetValue(entry, CFSTR("name")))),
            "Duskfield & Co: Test");
  SInt32 version = 0;
  EXPECT_TRUE(
      CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(entry, CFSTR("version"))),
                       kCFNumberSInt32Type, &version));
  EXPECT_EQ(version, 0x30100);
  // Three entries, exactly the three keys written in SetUp: the reader adds none of its own and
  // the XML comment adds none.
  EXPECT_EQ(CFDictionaryGetCount(CFBundleGetInfoDictionary(bundle)), 3);
  CFRelease(bundle);
}

TEST_F(BundleFolder, ResourcesAreFoundInsideTheBundleOnly) {
  CFBundleRef bundle = createBundle();
  CFURLRef found = CFBundleCopyResourceURL(bundle, CFSTR("BG"), CFSTR("png"), CFSTR("img"));
  EXPECT_EQ(pathOf(found), (bundlePath / "Contents/Resources/img/BG.png").string());
  EXPECT_EQ(CFBundleCopyResourceURL(bundle, CFSTR("Missing"), CFSTR("png"), CFSTR("img")), nullptr);
  // A name that climbs out of Resources gives nothing, even though Contents/Info.plist exists
  // there.
  EXPECT_EQ(CFBundleCopyResourceURL(bundle, CFSTR("../Info"), CFSTR("plist"), nullptr), nullptr);
  EXPECT_EQ(CFBundleCopyResourceURL(nullptr, CFSTR("BG"), CFSTR("png"), CFSTR("img")), nullptr);
  CFURLRef resources = CFBundleCopyResourcesDirectoryURL(bundle);
  EXPECT_EQ(pathOf(resources), (bundlePath / "Contents/Resources").string());
  CFRelease(resources);
  CFRelease(found);
  CFRelease(bundle);
}

// Neither creating the bundle nor copying its executable URL loads the executable. The first
// function lookup loads it.
TEST_F(BundleFolder, ExecutableLoadsAndGivesItsFunctions) {
  CFBundleRef bundle = createBundle();
  CFURLRef executable = CFBundleCopyExecutableURL(bundle);
  EXPECT_EQ(pathOf(executable), (bundlePath / "Contents/MacOS/Test").string());
  CFRelease(executable);
  EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle));
  auto* answer = reinterpret_cast<int (*)()>(
      CFBundleGetFunctionPointerForName(bundle, CFSTR("CorvelTest_Answer")));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle));
  EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle, CFSTR("Missing_Function")), nullptr);
  CFRelease(bundle);
}

// Three cases give no bundle: a key without a value makes the Info.plist unreadable, a folder that
// does not exist, and a null URL.
TEST_F(BundleFolder, UnreadableFoldersMakeNoBundle) {
  writeFile(root / "Broken.component/Contents/Info.plist",
            "<plist><dict><key>x</key></dict></plist>");
  CFURLRef broken = urlOf(root / "Broken.component");
  EXPECT_EQ(CFBundleCreate(nullptr, broken), nullptr);
  CFURLRef missing = urlOf(root / "Missing.component");
  EXPECT_EQ(CFBundleCreate(nullptr, missing), nullptr);
  EXPECT_EQ(CFBundleCreate(nullptr, nullptr), nullptr);
  CFRelease(broken);
  CFRelease(missing);
}

// The main bundle's identifier comes from the host. Setting it to null at the end clears it again,
// so this global state does not carry into other tests.
TEST(MainBundle, TakesTheIdentifierItsHostGives) {
  CFBundleRef main = CFBundleGetMainBundle();
  ASSERT_NE(main, nullptr);
  CorvelMacSetMainBundleIdentifier(CFSTR("com.corvel.test.host"));
  EXPECT_EQ(textOf(CFBundleGetIdentifier(main)), "com.corvel.test.host");
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.corvel.test.host")), main);
  CorvelMacSetMainBundleIdentifier(nullptr);
  EXPECT_EQ(CFBundleGetIdentifier(main), nullptr);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.corvel.test.host")), nullptr);
}

// The reader takes a byte pointer and a length, so the text needs no terminator and an empty
// string passes zero bytes.
CFPropertyListRef parse(const std::string& text) {
  return CorvelMacPropertyListCreateFromXML(reinterpret_cast<const UInt8*>(text.data()),
                                            static_cast<CFIndex>(text.size()));
}

// The string mixes entity references, a numeric character reference and a CDATA section, and all
// of them are read into one value. The integer has spaces around it.
TEST(PropertyList, ReadsEveryValueKind) {
  CFPropertyListRef plist = parse(R"(<plist><dict>
        <key>s</key><string>a &lt;b&gt; &#x263A; <![CDATA[<raw>]]></string>
        <key>empty</key><string/>
        <key>i</key><integer> -42 </integer>
        <key>r</key><real>2.5</real>
        <key>t</key><true/>
        <key>f</key><false/>
        <key>d</key><data>AAEC/w==</data>
        <key>a</key><array><integer>1</integer><array/><dict/></array>
    </dict></plist>)");
  ASSERT_EQ(CFGetTypeID(plist), CFDictionaryGetTypeID());
  const auto* dict = static_cast<CFDictionaryRef>(plist);
  // The character reference comes out as its three-byte UTF-8 encoding, and the CDATA content is
  // kept unescaped.
  EXPECT_EQ(textOf(static_cast<CFStringRef>(CFDictionaryGetValue(dict, CFSTR("s")))),
            "a <b> \xE2\x98\xBA <raw>");
  EXPECT_EQ(textOf(static_cast<CFStringRef>(CFDictionaryGetValue(dict, CFSTR("empty")))), "");
  SInt64 integer = 0;
  EXPECT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, CFSTR("i"))),
                               kCFNumberSInt64Type, &integer));
  EXPECT_EQ(integer, -42);
  Float64 real = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, CFSTR("r"))),
                   kCFNumberFloat64Type, &real);
  EXPECT_EQ(real, 2.5);
  // The booleans are compared by pointer, so the reader must hand back the shared constants rather
  // than new objects.
  EXPECT_EQ(CFDictionaryGetValue(dict, CFSTR("t")), kCFBooleanTrue);
  EXPECT_EQ(CFDictionaryGetValue(dict, CFSTR("f")), kCFBooleanFalse);
  const auto* data = static_cast<CFDataRef>(CFDictionaryGetValue(dict, CFSTR("d")));
  ASSERT_EQ(CFDataGetLength(data), 4);
  EXPECT_EQ(CFDataGetBytePtr(data)[3], 0xFF);
  EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(CFDictionaryGetValue(dict, CFSTR("a")))), 3);
  CFRelease(plist);
}

// A byte order mark is accepted only as the first bytes of the text. Inside an element it is
// refused, and on its own, with no document after it, it gives nothing.
TEST(PropertyList, AcceptsAUtf8ByteOrderMarkAtTheStartOnly) {
  CFPropertyListRef plist = parse("\xEF\xBB\xBF<?xml version=\"1.0\"?><plist><true/></plist>");
  EXPECT_EQ(plist, kCFBooleanTrue);
  CFRelease(plist);
  EXPECT_EQ(parse("<plist>\xEF\xBB\xBF<true/></plist>"), nullptr);
  EXPECT_EQ(parse("\xEF\xBB\xBF"), nullptr);
}

TEST(PropertyList, RefusesMalformedText) {
  std::string nested;
  // The text is 1000 opening array tags.
  for (int i = 0; i < 1000; ++i)
    nested += "<array>";
  const char* malformed[] = {
      "<plist><dict><key>a</key></dict></plist>",       // key without value
      "<plist><dict><string>a</string></dict></plist>", // value without key
      "<plist><array><integer>1</array></plist>",       // mismatched close
      "<plist><integer>12abc</integer></plist>",        // not a number
      "<plist><date>2024-01-01</date></plist>",         // unsupported element
      "<plist><string>a &bogus; b</string></plist>",    // unknown entity
      "<plist><data>AB$C</data></plist>",               // not base64
      "<plist><string>open",                            // cut short
      "<plist><true/></plist> trailing",                // text after the end
      "",
  };
  for (const char* text : malformed) {
    SCOPED_TRACE(text);
    CFPropertyListRef plist = parse(text);
    EXPECT_EQ(plist, nullptr);
    CFRelease(plist);
  }
  EXPECT_EQ(parse(nested), nullptr) << "nesting beyond the limit";
  // A null byte pointer with a nonzero length gives no property list.
  EXPECT_EQ(CorvelMacPropertyListCreateFromXML(nullptr, 10), nullptr);
}

} // namespace
