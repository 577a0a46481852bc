// Machine facts: the system language by name.
#include <gtest/gtest.h>

#include "SdlTestUtil.h"
#include "engine/Application.h"
#include "engine/backend/sdl/Device.h"

using engine::sdl::LanguageNameFromLocale;

TEST(Device, LocalesMapToLanguageNames) {
    const struct {
        const char *locale, *name;
    } cases[] = {
        {"en_US.UTF-8", "English"}, {"es_ES.UTF-8", "Spanish"}, {"es-419", "Spanish"}, {"de_DE@euro", "German"},
        {"pt-BR", "Portuguese"},    {"fr", "French"},           {"nb_NO", "Norwegian"}, {"sr_RS@latin", "SerboCroatian"},
        {"zh_CN", "ChineseSimplified"}, {"zh-Hans", "ChineseSimplified"}, {"zh_TW.UTF-8", "ChineseTraditional"},
        {"zh-Hant-HK", "ChineseTraditional"}, {"zh", "Chinese"}, {"JA_jp", "Japanese"},
        {"C", "English"}, {"POSIX", "English"}, {"C.UTF-8", "English"}, {"", "English"},
        {"xx_YY", "Unknown"}, {"tlh", "Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(LanguageNameFromLocale(c.locale), c.name) << c.locale;
}

namespace {

// Asking never to sleep turns the screen saver off while the window is up, and back on when asked.
TEST(SdlDevice, NeverSleepSwitchesTheScreenSaver) {
    auto backend = sdltest::MakeBackend();
    ASSERT_TRUE(backend);
    engine::Application::SetNeverSleep(true);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    engine::Application::SetNeverSleep(false);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    EXPECT_GT(engine::Application::device().refreshRateNumerator, 0u);
}

}  // namespace
