// Texts on screen follow the language: every SetText refreshes at once when the language changes,
// with its font, prefix and suffix; LocalizedAudios reloads its clips per language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "audio/AudioClips.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/ui/Text.h"
#include "localization/Localization.h"
#include "localization/LocalizedAudios.h"
#include "localization/SetText.h"

namespace Orvanta {
namespace {

using L = SystemLanguage;
namespace fs = std::filesystem;

// The two escaped bytes are one UTF-8 letter, and the escape ends there because the next letter,
// t, is no hex digit. The doubled backslash puts a backslash and an n into the cell, not a real
// line break, which would split the row in two.
constexpr const char* TABLE =
    "Code,English,Spanish,Korean\n"
    "title,Title,T\xC3\xADtulo,Jemok\n"
    "play,Play,Jugar,Hada\n"
    "two_lines,One\\nTwo,Uno\\nDos,Hana\\nDul\n";

// Gives each test its own engine, while the platform, resource roots, clip cache and echo level
// are static state shared by the whole process, so what a test changes there must be put back in
// TearDown.
class SetTextTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        eng = std::make_unique<engine::Engine>(engine::EngineConfig::ForTests());
        LocalizationPlatform p;
        // Just the name "Texts" yields a table; a load under another name comes back empty, as if
        // there were no such asset.
        p.loadText = [](const std::string& name) -> std::optional<std::string> {
            if (name == "Texts") return std::string(TABLE);
            return std::nullopt;
        };
        // Fixed, so that the starting language does not depend on the machine that runs the tests.
        p.deviceLanguage = [] { return std::string("English"); };
        Localization::SetPlatform(std::move(p));
    }
    void TearDown() override {
        // The engine goes first, so that its objects are destroyed while the test platform is
        // still installed; the static state is reset after that.
        eng.reset();
        Localization::SetPlatform(Localization::DefaultPlatform());
        engine::Resources::ResetRoots();
        AudioClips::ClearCache();
        engine::Log::SetEchoLevel(engine::LogLevel::Info);
    }

    Localization* CreateLocalization() {
        engine::World::BuildScope scope(eng->world());
        return eng->world().Create("Localization")->AddComponent<Localization>();
    }
    // Builds a label around one component of type T, with its Text on the same object because
    // Shown reads it from there. The code is assigned after AddComponent, so the whole assembly
    // sits inside one BuildScope.
    template <class T = SetText>
    T* Label(const std::string& code, engine::GameObject* parent = nullptr) {
        engine::World::BuildScope scope(eng->world());
        engine::GameObject* g = eng->world().CreateUI("Label", parent);
        g->AddComponent<engine::Text>();
        T* setText = g->AddComponent<T>();
        setText->textCode = code;
        return setText;
    }
    // Needs an object that has a Text, as the result of GetComponent is used without a check.
    static std::string Shown(const SetText* s) { return s->GetComponent<engine::Text>()->text(); }

    std::unique_ptr<engine::Engine> eng;
    engine::LogCapture log;
};

TEST_F(SetTextTest, SwitchingTheLanguageChangesEveryVisibleTextAtOnce) {
    Localization* loc = CreateLocalization();
    // Texts on shown and hidden panels, one created after the others have started.
    std::vector<SetText*> labels = {Label("title"), Label("play"), Label("title")};
    engine::GameObject* hidden = eng->world().Create("HiddenPanel");
    // This label gets a frame while its panel is still active and is hidden afterwards, so the
    // language change below has to reach an inactive object too.
    labels.push_back(Label("play", hidden));
    eng->Step(1.f / 60);
    hidden->SetActive(false);
    labels.push_back(Label("title"));
    eng->Step(1.f / 60);
    const char* english[] = {"Title", "Play", "Title", "Play", "Title"};
    for (size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(Shown(labels[i]), english[i]) << i;

    loc->SetLanguage(L::Spanish);  // no frame in between: the change is immediate
    const char* spanish[] = {"T\xC3\xADtulo", "Jugar", "T\xC3\xADtulo", "Jugar", "T\xC3\xADtulo"};
    for (size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(Shown(labels[i]), spanish[i]) << i;

    // Follows the column order of TABLE: after Spanish comes Korean, the last one.
    loc->NextLanguage();
    EXPECT_EQ(Shown(labels[0]), "Jemok");
    loc->NextLanguage();  // wraps round to English
    EXPECT_EQ(Shown(labels[4]), "Title");
}

TEST_F(SetTextTest, CodesPrefixesLineBreaksAndMissingTexts) {
    CreateLocalization();
    SetText* empty = Label("");
    SetText* unknown = Label("no_such_code");
    SetText* lines = Label("two_lines");
    auto* extended = Label<ExtendedSetText>("play");
    // Set once Label has returned but before the first step, so they are in place by the time the
    // text is read.
    extended->_prefixText = "> ";
    extended->_suffixText = " <";
    eng->Step(1.f / 60);
    EXPECT_EQ(Shown(empty), "Missing text code");
    EXPECT_EQ(Shown(unknown), "no_such_code Key Not Found");
    EXPECT_EQ(Shown(lines), "One\nTwo");
    EXPECT_EQ(Shown(extended), "> Play <");
    // No step follows: a new code has to replace the shown text within the call itself.
    unknown->SetTextCode("title");
    EXPECT_EQ(Shown(unknown), "Title");

    // Attached outside a build, to a label that already shows something: the code's text at once.
    engine::GameObject* g = eng->world().CreateUI("Late");
    auto* text = g->AddComponent<engine::Text>();
    text->SetText("old");
    SetText::Attach(text, "play");
    EXPECT_EQ(text->text(), "Play");
}

TEST_F(SetTextTest, TheFontFollowsTheLanguage) {
    Localization* loc = CreateLocalization();
    SetText* s = Label("title");
    s->defaultFontAsset = "Regular";
    // Korean is listed twice on purpose, to fix which entry counts. English has no entry, so going
    // back to it must bring defaultFontAsset back rather than leave the Korean font in place.
    s->specialLanguageFonts = {{L::Korean, "Hangul"}, {L::Japanese, "Kana"}, {L::Korean, "HangulBold"}};
    eng->Step(1.f / 60);
    auto* text = s->GetComponent<engine::Text>();
    EXPECT_EQ(text->font(), "Regular");
    loc->SetLanguage(L::Korean);
    EXPECT_EQ(text->font(), "HangulBold");  // the last matching entry wins
    loc->SetLanguage(L::English);
    EXPECT_EQ(text->font(), "Regular");
}

TEST_F(SetTextTest, TextsOutliveOrPrecedeTheManagerSafely) {
    // Without a manager the code itself shows.
    SetText* early = Label("title");
    eng->Step(1.f / 60);
    EXPECT_EQ(Shown(early), "title");

    Localization* loc = CreateLocalization();
    SetText* s = Label("title");
    eng->Step(1.f / 60);
    // The manager goes first while labels still live, then a label goes with no manager left. A
    // frame runs after each, so that trouble with a stale link between them would show up.
    eng->world().Destroy(loc->gameObject());
    eng->Step(1.f / 60);
    eng->world().Destroy(s->gameObject());  // leaves a manager that is gone
    eng->Step(1.f / 60);
    // No value is compared in this half; it passes when the frames above run through without a
    // crash.
    SUCCEED();
}

// LocalizedAudios over a folder of per-language WAVs.
class LocalizedAudiosTest : public SetTextTest {
protected:
    // The base fixture comes first, since the engine and platform must stand before the resource
    // root is added. The three lengths differ, so a clip's length alone tells which recording was
    // loaded.
    void SetUp() override {
        SetTextTest::SetUp();
        // The process id keeps test processes running side by side out of each other's folder; the
        // removal below clears what an earlier run with the same id left.
        root = fs::temp_directory_path() / ("kelvast_localized_audio_" + std::to_string(::getpid()));
        fs::remove_all(root);
        Write("English/voice/hello", 0.1f);
        Write("Spanish/voice/hello", 0.2f);
        Write("English/voice/bye", 0.3f);  // no Spanish recording
        engine::Resources::AddRoot(root.string());
    }
    // The base goes first: it destroys the engine, resets the roots and clears the clip cache
    // before the files behind them are deleted.
    void TearDown() override {
        SetTextTest::TearDown();
        fs::remove_all(root);
    }
    // Takes a path without extension, such as "Spanish/voice/hello", and creates the missing
    // folders before saving. The samples all hold the same value, because the tests look at the
    // length alone.
    void Write(const std::string& path, float seconds) {
        fs::create_directories((root / "LocalizedAudios" / path).parent_path());
        std::vector<float> s(static_cast<size_t>(seconds * engine::AudioClip::SAMPLE_RATE), 0.2f);
        engine::AudioClip::FromSamples(path, std::move(s))->SaveWav((root / "LocalizedAudios" / (path + ".wav")).string());
    }
    fs::path root;
};

TEST_F(LocalizedAudiosTest, ClipsFollowTheLanguageAndFallBackToTheDefault) {
    Localization* loc = CreateLocalization();
    LocalizedAudios* audios;
    {
        engine::World::BuildScope scope(eng->world());
        audios = eng->world().Create("LocalizedAudios")->AddComponent<LocalizedAudios>();
        // The two lists pair up by index: "bye" belongs to "voice/bye". Both are filled inside the
        // BuildScope, before the step that precedes the first look-up.
        audios->_keysList = {"hello", "bye", "gone"};
        audios->_pathsList = {"voice/hello", "voice/bye", "voice/gone"};
    }
    eng->Step(1.f / 60);
    ASSERT_TRUE(audios->Get("hello"));
    EXPECT_NEAR(audios->Get("hello")->Length(), 0.1f, 0.01f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "AudioClip with key \"gone\" was deleted. Please use 'Load Audio Paths' Editor Button."));
    EXPECT_EQ(audios->Get("gone"), nullptr);

    // Drops the messages of the English load, so the warnings checked below stem from the switch
    // or the look-ups after it.
    log.Clear();
    loc->SetLanguage(L::Spanish);
    EXPECT_NEAR(audios->Get("hello")->Length(), 0.2f, 0.01f);
    ASSERT_TRUE(audios->Get("bye"));
    // 0.3 seconds is the English recording, standing in for the absent Spanish one; the tolerance
    // of 0.01 is far below the 0.1 between the clips.
    EXPECT_NEAR(audios->Get("bye")->Length(), 0.3f, 0.01f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "AudioClip with key \"bye\" and path \"voice/bye\" does not exist in Spanish. "
                             "Getting AudioClip in English."));
    EXPECT_EQ(audios->Get("never_listed"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Localized Audio with key \"never_listed\" not found."));
}

}  // namespace
}  // namespace Orvanta
