/*
 * Exercises reading and writing of named values in a settings section, on top of a registry object
 * that logs operations and can be told to fail. Tests store raw bytes straight into that registry,
 * read them back through the values object, and compare results, error texts or the log. Absence
 * and data that is not an integer give the caller's default, while wrong types and failed reads or
 * writes throw. The failure sets and the log keep their contents within a test, so steps that need
 * a different setup clear them first.
 */
#include <gtest/gtest.h>

#include "settings/EnvRegTexts.h"
#include "settings/EnvValues.h"
#include "settings/MemoryRegistry.h"
#include "vcl/Exception.h"

namespace {

using namespace std::string_literals;

const std::string kKey = "Software\\Test";

class EnvValuesTest : public testing::Test {
protected:
    TMemoryRegistry Registry;
    // Declaration order matters here: Key is made from Registry and Values from Key, so both need
    // the member above them to exist already. Destruction runs in reverse.
    std::unique_ptr<TRegKey> Key = Registry.CreateUserKey(kKey);
    TEnvValues Values{Key.get()};

    void Put(std::uint32_t type, const std::string& bytes) { Registry.SetValue(kKey + "\\Main", "V", type, bytes); }
    // Turns the exception into its message. The "no error" text makes a read that did not throw
    // show up as a failed comparison.
    std::string ErrorOfRead()
    {
        try {
            Values.ReadText("Main", "V");
        } catch (const Exception& e) {
            return e.Message();
        }
        return "no error";
    }
};

TEST_F(EnvValuesTest, MissingSectionOrValueReadsAsMissing)
{
    EXPECT_EQ(Values.ReadText("Main", "V"), std::nullopt);
    // The section now exists but holds a different value, so the same read takes the other path to
    // "missing".
    Registry.SetString(kKey + "\\Main", "Other", "x");
    EXPECT_EQ(Values.ReadText("Main", "V"), std::nullopt);
    EXPECT_EQ(Values.ReadInteger("Main", "V", 42), 42);
    EXPECT_TRUE(Values.ReadFlag("Main", "V", true));
    EXPECT_FALSE(Values.ReadFlag("Main", "V", false));
}

TEST_F(EnvValuesTest, SectionThatCannotBeOpenedReadsAsMissing)
{
    // The stored 7 would parse, so a result of 42 can come only from the failed open.
    Put(kRegSz, "7\0"s);
    Registry.FailOpen.insert("Main");
    EXPECT_EQ(Values.ReadInteger("Main", "V", 42), 42);
}

TEST_F(EnvValuesTest, NoSettingsKeyReadsEverythingAsMissing)
{
    TEnvValues noKey(nullptr);
    EXPECT_EQ(noKey.ReadText("Main", "V", "fallback"), "fallback");
}

TEST_F(EnvValuesTest, StringsReadUpToTheFirstZeroByte)
{
    // The s suffix keeps the embedded zeros, so eight bytes are stored; a plain literal would be
    // cut after "abc".
    Put(kRegSz, "abc\0def\0"s);
    EXPECT_EQ(Values.ReadText("Main", "V"), "abc");
    Put(kRegSz, "no terminator"s);
    EXPECT_EQ(Values.ReadText("Main", "V"), "no terminator");
    // The variable reference comes back as written, not expanded.
    Put(kRegExpandSz, "%TEMP%\\x\0"s);
    EXPECT_EQ(Values.ReadText("Main", "V"), "%TEMP%\\x");
    Put(kRegSz, "\0"s);
    EXPECT_EQ(Values.ReadText("Main", "V"), "");
}

TEST_F(EnvValuesTest, NoDataIsTheEmptyTextWhateverTheType)
{
    for (std::uint32_t type : {kRegSz, kRegDword, kRegBinary, kRegMultiSz}) {
        // With zero bytes the type is not held against the value. The text is empty, which is not
        // an integer, so ReadInteger returns its default.
        Put(type, "");
        EXPECT_EQ(Values.ReadText("Main", "V"), "") << type;
        EXPECT_EQ(Values.ReadInteger("Main", "V", 42), 42) << type;
    }
}

TEST_F(EnvValuesTest, OtherTypesWithDataAreAnError)
{
    for (std::uint32_t type : {kRegDword, kRegBinary, kRegMultiSz, kRegNone}) {
        Put(type, "\x78\0\0\0"s);
        EXPECT_EQ(ErrorOfRead(), Exception::Format(kBadDataTypeText, "V")) << type;
    }
    // Pins the wording itself, since the expectation in the loop is built from the same constant
    // and would follow any change to it.
    EXPECT_EQ(std::string(kBadDataTypeText), "'%s' のデータ型が不正です");
}

TEST_F(EnvValuesTest, DataThatCannotBeReadAfterItsSizeIsAnError)
{
    Put(kRegSz, "1\0"s);
    Registry.FailRead.insert("V");
    EXPECT_EQ(ErrorOfRead(), "'V' の取得に失敗しました");
}

TEST_F(EnvValuesTest, ReadsTheSizeFirstThenTheDataAndClosesTheSection)
{
    Put(kRegSz, "1\0"s);
    // Drops whatever the setup logged, leaving the operations of the read alone.
    Registry.Log.clear();
    Values.ReadText("Main", "V");
    EXPECT_EQ(Registry.Log, (std::vector<std::string>{"open Main", "info V", "data V", "close Main"}));
}

TEST_F(EnvValuesTest, WritesCreateTheSectionThenOpenIt)
{
    Registry.Log.clear();
    Values.WriteInteger("Environment", "V", -5);
    Values.WriteFlag("Environment", "F", true);
    EXPECT_EQ(Registry.Log, (std::vector<std::string>{"create Environment", "open Environment", "set V=-5",
                                                      "close Environment", "create Environment", "open Environment",
                                                      "set F=1", "close Environment"}));
    const TRegValueData* written = Registry.FindValue(kKey + "\\Environment", "V");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->Type, kRegSz);
    // Numbers are stored as text with its terminator, here three bytes.
    EXPECT_EQ(written->Bytes, "-5\0"s);
}

TEST_F(EnvValuesTest, WriteFailuresNameTheSectionOrTheValue)
{
    auto errorOfWrite = [&] {
        try {
            Values.WriteText("Main", "V", "x");
        } catch (const Exception& e) {
            return e.Message();
        }
        return std::string("no error");
    };
    Registry.FailCreate.insert("Main");
    EXPECT_EQ(errorOfWrite(), "キー Main の作成に失敗しました");
    // Cleared so that the next failure comes from setting the value and not from creating the
    // section.
    Registry.FailCreate.clear();
    Registry.FailWrite.insert("V");
    EXPECT_EQ(errorOfWrite(), "'V' の設定に失敗しました");
    Registry.FailWrite.clear();
    // Created, but refusing to open: the value is not silently dropped.
    Registry.FailOpen.insert("Main");
    EXPECT_EQ(errorOfWrite(), "'V' の設定に失敗しました");
}

}  // namespace
