// The audio manager: stored switches, music cross-fades over its sources, effects on the plain source
// and the pitched pool, the looping fade effect, manual sources and the click connectors.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "audio/AudioManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/audio/AudioMixer.h"
#include "engine/ui/Button.h"

namespace Orvanta {
namespace {

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::AudioMixer;
using engine::AudioSource;

// The samples are a constant level, not a wave: the tests look at source state such as volume,
// pitch and playing, so only the length matters. Two seconds give 2 * SAMPLE_RATE samples.
AudioClipPtr Tone(const char* name, float seconds = 2.f) {
    std::vector<float> s(static_cast<size_t>(seconds * AudioClip::SAMPLE_RATE), 0.25f);
    return AudioClip::FromSamples(name, std::move(s));
}

// Asks the shared mixer how many one-shots are running on the source's voice, which tells which
// source an effect was sent to.
int OneShots(const engine::Ref<AudioSource>& s) { return AudioMixer::Get().OneShotCount(s->voice()); }

// Gives each test its own engine and captures the log, so expected warnings can be checked while
// the raised echo level keeps them off the console. Managers are made by the tests themselves,
// because some need stored switches in place first.
class AudioManagerTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        eng = std::make_unique<engine::Engine>(engine::EngineConfig::ForTests());
    }
    void TearDown() override {
        eng.reset();
        engine::Log::SetEchoLevel(engine::LogLevel::Info);
    }

    // Builds a manager with a chosen number of music sources and pitched sources. Few sources make
    // reuse easy to provoke: with one or two music sources a quick change must take one that was
    // in use.
    AudioManager* Create(int musicSources = 2, int pitched = 3) {
        engine::World::BuildScope scope(eng->world());
        AudioManager* m = AudioManager::Create(eng->world(), musicSources, pitched);
        // Each entry holds a name, a clip, a volume and a pitch range. A range of 1 to 1 sends the
        // effect to the plain source, 0.9 to 1.1 sends it to the pitched pool, and "silent" has no
        // clip so that the null-clip warning can be reached.
        m->_soundEffects->_soundEffects = {
            {"plain", Tone("plain", 0.5f), {0.5f, {1.f, 1.f}}},
            {"pitched", Tone("pitched", 0.5f), {0.8f, {0.9f, 1.1f}}},
            {"loop", Tone("loop", 1.f), {0.6f, {1.f, 1.f}}},
            {"silent", nullptr, {}},
        };
        return m;
    }
    // Steps in small frames so that fades can be read at given moments.
    void Seconds(float s) { eng->StepSeconds(s, 0.005f); }

    std::unique_ptr<engine::Engine> eng;
    engine::LogCapture log;
};

TEST_F(AudioManagerTest, SwitchesAreStoredAsOneAndZeroAndOnlyWhenTheyChange) {
    AudioManager* m = Create();
    // First launch: everything on, nothing written.
    EXPECT_TRUE(m->audioEnabled() && m->sfxEnabled() && m->musicEnabled());
    for (const char* key : {"Audio", "Sfx", "Music"}) EXPECT_FALSE(engine::Prefs::HasKey(key)) << key;
    // Effects are already on, so setting them on again is no change and must not create the key.
    m->SetSFX(true);
    EXPECT_FALSE(engine::Prefs::HasKey("Sfx"));

    // The main switch carries the other two with it, so all three keys are written. The default of
    // -1 in the reads tells a stored 0 from a key that is missing.
    m->SetAudio(false);
    for (const char* key : {"Audio", "Sfx", "Music"}) EXPECT_EQ(engine::Prefs::GetInt(key, -1), 0) << key;
    EXPECT_FALSE(m->_sfxJuke->enabled());
    for (auto& s : m->_sfxPitchedJukes) EXPECT_FALSE(s->enabled());
    for (auto& s : m->_musicJukes) {
        EXPECT_TRUE(s->mute());
        EXPECT_TRUE(s->enabled());  // music is muted, not disabled
    }
    EXPECT_FALSE(AudioManager::IsAudioEnabled() || AudioManager::IsSfxEnabled() || AudioManager::IsMusicEnabled());

    m->SetAudio(true);
    for (const char* key : {"Audio", "Sfx", "Music"}) EXPECT_EQ(engine::Prefs::GetInt(key, -1), 1) << key;
    EXPECT_TRUE(m->_sfxJuke->enabled());
    for (auto& s : m->_musicJukes) EXPECT_FALSE(s->mute());
    // The toggle returns the new state, so false here means music has just gone from on to off.
    EXPECT_FALSE(m->ToggleMusic());
    EXPECT_EQ(engine::Prefs::GetInt("Music", -1), 0);
}

// Each case stores its switches, then creates a manager and checks what it made of them. Only the
// value 1 counts as on, while a missing key also counts as on.
TEST_F(AudioManagerTest, StoredSwitchesDecideTheSourcesAtLaunch) {
    struct Case {
        const char* name;
        int sfx, music;  // stored values; -1: not stored
        bool sfxOn, musicOn;
    } cases[] = {
        {"nothing stored", -1, -1, true, true},
        {"effects off", 0, -1, false, true},
        {"music off", -1, 0, true, false},
        {"only 1 reads as on", 2, 7, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case stored, since a key left behind would hide the "not
        // stored" behaviour.
        engine::Prefs::DeleteAll();
        if (c.sfx >= 0) engine::Prefs::SetInt("Sfx", c.sfx);
        if (c.music >= 0) engine::Prefs::SetInt("Music", c.music);
        EXPECT_EQ(AudioManager::IsSfxEnabled(), c.sfxOn);  // readable before any manager exists
        AudioManager* m = Create();
        EXPECT_EQ(m->sfxEnabled(), c.sfxOn);
        EXPECT_EQ(m->musicEnabled(), c.musicOn);
        EXPECT_EQ(m->_sfxJuke->enabled(), c.sfxOn);
        for (auto& s : m->_sfxPitchedJukes) EXPECT_EQ(s->enabled(), c.sfxOn);
        // At launch a stored "off" disables the music sources, whereas switching music off in a
        // running manager mutes them and leaves them enabled, as the previous test shows.
        for (auto& s : m->_musicJukes) EXPECT_EQ(s->enabled(), c.musicOn);
        EXPECT_FALSE(m->_sfxJuke->mute());
        // Removes this case's manager, so that the next round again reads the switch with no
        // manager in the world.
        eng->world().Clear();
    }
}

// Follows one change of music along its timeline. With a fade time of 0.3 s the old source falls
// during the first 0.3 s, while the new one waits 0.15 s and then rises for 0.3 s, reaching full
// volume at 0.45 s.
TEST_F(AudioManagerTest, MusicCrossFadesFromOneSourceToTheNext) {
    AudioManager* m = Create();
    auto a = Tone("A", 5), b = Tone("B", 5);
    m->PlayMusic(a, 1, 0.3f);
    // Longer than the 0.45 s that a wait and a full fade in would take together, so the first
    // music is certainly at full volume.
    Seconds(0.6f);
    AudioSource* first = m->activeMusicJuke();
    ASSERT_TRUE(first && first->isPlaying());
    EXPECT_EQ(first->clip(), a);
    EXPECT_FLOAT_EQ(first->volume(), 1.f);
    EXPECT_TRUE(first->loop());

    m->PlayMusic(b, 1, 0.3f);
    // The new source becomes the active one as soon as PlayMusic is called, although it starts to
    // sound only after its wait.
    AudioSource* second = m->activeMusicJuke();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->clip(), b);
    Seconds(0.1f);  // B waits for half the fade time; A is on its way down
    EXPECT_FALSE(second->isPlaying());
    EXPECT_LT(first->volume(), 1.f);
    EXPECT_GT(first->volume(), 0.f);
    Seconds(0.1f);  // 0.2 s: B has started
    EXPECT_TRUE(second->isPlaying());
    EXPECT_GT(second->volume(), 0.f);
    EXPECT_LT(second->volume(), 0.5f);
    Seconds(0.12f);  // 0.32 s: A is done
    EXPECT_FALSE(first->isPlaying());
    EXPECT_FALSE(first->enabled());
    Seconds(0.15f);  // 0.47 s: B at full volume
    EXPECT_FLOAT_EQ(second->volume(), 1.f);

    // Without a fade the switch is immediate.
    m->PlayMusic(a, 0.7f, 0);
    // No time is stepped between the call and these checks: with a fade time of 0 the old source
    // must already be stopped and disabled when PlayMusic returns.
    AudioSource* third = m->activeMusicJuke();
    EXPECT_EQ(third, first);  // the free queue gives the sources in turn
    EXPECT_TRUE(third->isPlaying());
    EXPECT_FLOAT_EQ(third->volume(), 0.7f);
    EXPECT_FALSE(second->isPlaying());
    EXPECT_FALSE(second->enabled());
}

TEST_F(AudioManagerTest, QuickMusicChangesNeverSilenceTheNewestMusic) {
    // With two sources a third change takes the source that is still fading out from the first one;
    // that fade must not stop the newest music when it ends.
    AudioManager* m = Create(2);
    // The timing makes the fades overlap. When C is asked for, 0.1 s after B, A still has 0.2 s of
    // its fade out left and B is still inside its 0.15 s wait; the last request comes 0.02 s
    // later.
    auto a = Tone("A", 5), b = Tone("B", 5), c = Tone("C", 5);
    m->PlayMusic(a, 1, 0.3f);
    Seconds(0.5f);
    m->PlayMusic(b, 1, 0.3f);
    Seconds(0.1f);
    m->PlayMusic(c, 1, 0.3f);
    Seconds(0.02f);
    m->PlayMusic(a, 1, 0);  // and one more, at once, before C's fade in has begun
    // One second outlasts every fade begun above, so a late fade that still acted on a reused
    // source would have done its damage by now.
    Seconds(1.f);
    AudioSource* active = m->activeMusicJuke();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->clip(), a);
    EXPECT_TRUE(active->isPlaying());
    EXPECT_FLOAT_EQ(active->volume(), 1.f);
    int playing = 0;
    // Each bool adds 0 or 1, so the sum is the number of sources playing. It must be exactly one,
    // or an older piece would still sound under the newest.
    for (auto& s : m->_musicJukes) playing += s->isPlaying();
    EXPECT_EQ(playing, 1);
}

// A manager with a single music source shows whether stopping really returns it: if it did not,
// the second PlayMusic would have nothing to play on.
TEST_F(AudioManagerTest, StopMusicFadesOutAndGivesTheSourceBack) {
    AudioManager* m = Create(1);
    m->StopMusic(0);  // nothing playing: nothing happens
    m->StopMusic(0.3f);
    EXPECT_EQ(m->activeMusicJuke(), nullptr);

    m->PlayMusic(Tone("A", 5), 1, 0);
    AudioSource* only = m->activeMusicJuke();
    ASSERT_TRUE(only && only->isPlaying());
    m->StopMusic(0.3f);
    // Half of the 0.3 s fade: still audible but lower. The next step brings the total to 0.35 s,
    // past the end, where the source stops and no source is active any more.
    Seconds(0.15f);
    EXPECT_TRUE(only->isPlaying());
    EXPECT_LT(only->volume(), 1.f);
    Seconds(0.2f);
    EXPECT_FALSE(only->isPlaying());
    EXPECT_EQ(m->activeMusicJuke(), nullptr);
    // The one source is free again.
    m->PlayMusic(Tone("B", 5), 1, 0);
    EXPECT_EQ(m->activeMusicJuke(), only);
    EXPECT_TRUE(only->isPlaying());

    // The volume reaches the playing source at once. It is separate from the stored switch, so the
    // "Music" key must still be missing.
    m->SetMusicVolume(0.2f);
    EXPECT_FLOAT_EQ(only->volume(), 0.2f);
    EXPECT_FALSE(engine::Prefs::HasKey("Music"));
}

TEST_F(AudioManagerTest, MusicStartedWhileMusicIsOffStaysSilentUntilTheNextPlay) {
    AudioManager* m = Create();
    m->SetMusic(false);
    m->PlayMusic(Tone("A", 5), 1, 0);
    // PlayMusic still picks an active source while music is off, so the pointer is valid here, but
    // the source stays disabled and silent.
    AudioSource* a = m->activeMusicJuke();
    EXPECT_FALSE(a->enabled());
    EXPECT_FALSE(a->isPlaying());
    // Switching music back on does not start what was asked for in the meantime; only the next
    // PlayMusic sounds.
    m->SetMusic(true);
    EXPECT_FALSE(a->isPlaying());
    m->PlayMusic(Tone("B", 5), 1, 0);
    EXPECT_TRUE(m->activeMusicJuke()->isPlaying());
}

TEST_F(AudioManagerTest, EffectsPickThePlainSourceOrTheRoundRobinPool) {
    AudioManager* m = Create(2, 3);
    m->PlaySound(std::string_view("plain"), 1.f);
    m->PlaySound(std::string_view("plain"), 1.f);
    // No time passes between the two calls, so both shots are still running and overlap on the one
    // plain source.
    EXPECT_EQ(OneShots(m->_sfxJuke), 2);
    EXPECT_FLOAT_EQ(m->_sfxJuke->pitch(), 1.f);
    for (auto& s : m->_sfxPitchedJukes) EXPECT_EQ(OneShots(s), 0);

    std::set<float> pitches;
    for (int i = 0; i < 6; ++i) {
        m->PlaySound(std::string_view("pitched"), 1.f);
        // The pool is used in turn, so shot i lands on source i % 3 and is that source's shot
        // number i / 3 + 1. Shot 4, for example, goes to source 1 as its second.
        AudioSource* used = m->_sfxPitchedJukes[static_cast<size_t>(i % 3)].Get();
        EXPECT_EQ(OneShots(used), i / 3 + 1) << "shot " << i;
        EXPECT_GE(used->pitch(), 0.9f);
        EXPECT_LE(used->pitch(), 1.1f);
        pitches.insert(used->pitch());
    }
    // The pitch is drawn anew for each shot within the effect's range, so six shots must not all
    // share one value.
    EXPECT_GT(pitches.size(), 1u);
    EXPECT_EQ(OneShots(m->_sfxJuke), 2);

    // Fixed pitch by name and a clip played directly: the pool, in turn.
    m->PlaySound(std::string_view("plain"), 1.5f, 1.f);
    // Six shots over three sources leave the turn at source 0. The named effect with a pitch of
    // its own takes it, the direct clip takes source 1 as its third shot, and the last call takes
    // source 2.
    EXPECT_FLOAT_EQ(m->_sfxPitchedJukes[0]->pitch(), 1.5f);
    m->PlaySound(Tone("direct", 0.3f), 1.f);
    EXPECT_FLOAT_EQ(m->_sfxPitchedJukes[1]->pitch(), 1.f);
    EXPECT_EQ(OneShots(m->_sfxPitchedJukes[1]), 3);
    m->PlayPitchedSound("pitched", 2.f);
    // The factor multiplies the effect's own range: 0.9 * 2 = 1.8 up to 1.1 * 2 = 2.2.
    EXPECT_GE(m->_sfxPitchedJukes[2]->pitch(), 1.8f);
    EXPECT_LE(m->_sfxPitchedJukes[2]->pitch(), 2.2f);
}

// Each request that cannot be played must leave every source untouched. A bad name or a missing
// clip also warns, so that a wrong effect table shows up in the log.
TEST_F(AudioManagerTest, UnknownOrEmptyEffectsAndSwitchedOffEffectsPlayNothing) {
    AudioManager* m = Create();
    m->PlaySound(std::string_view("nope"), 1.f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Sound effect \"nope\" doesn't exist."));
    m->PlaySound(std::string_view("silent"), 1.f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Sound effect \"silent\" clip is null."));
    m->PlaySound(AudioClipPtr(), 1.f);
    EXPECT_EQ(OneShots(m->_sfxJuke), 0);
    for (auto& s : m->_sfxPitchedJukes) EXPECT_EQ(OneShots(s), 0);

    // With effects off, all three ways in are tried: by name, by clip and through the looping
    // fade.
    m->SetSFX(false);
    m->PlaySound(std::string_view("plain"), 1.f);
    m->PlaySound(Tone("direct", 0.3f), 1.f);
    m->PlaySoundFade("loop", 0.1f, 0.1f, 0.1f, 0);
    EXPECT_EQ(OneShots(m->_sfxJuke), 0);
    for (auto& s : m->_sfxPitchedJukes) EXPECT_EQ(OneShots(s), 0);
    EXPECT_FALSE(m->_sfxJukeFade->isPlaying());
}

TEST_F(AudioManagerTest, TheFadeEffectRisesHoldsFallsAndIgnoresASecondStart) {
    AudioManager* m = Create();
    // The arguments are rise, hold and fall times and the start position in the clip: 0.2 s up,
    // 0.3 s steady, 0.2 s down, starting at 0.25 s. The whole effect lasts 0.7 s.
    m->PlaySoundFade("loop", 0.2f, 0.3f, 0.2f, 0.25f);
    AudioSource* fade = m->_sfxJukeFade.Get();
    EXPECT_TRUE(fade->isPlaying());
    EXPECT_TRUE(fade->loop());
    EXPECT_NEAR(fade->time(), 0.25f, 0.01f);
    Seconds(0.1f);
    EXPECT_GT(fade->volume(), 0.f);
    EXPECT_LT(fade->volume(), 0.6f);
    m->PlaySoundFade("plain", 0.1f, 0.1f, 0.1f, 0);  // still sounding: ignored
    EXPECT_EQ(fade->clip()->Name(), "loop");
    // Now at 0.35 s, inside the hold that runs from 0.2 s to 0.5 s, so the volume equals the 0.6
    // given in the effect table. The next step reaches 0.75 s, past the end.
    Seconds(0.25f);  // holding at the effect's volume
    EXPECT_FLOAT_EQ(fade->volume(), 0.6f);
    Seconds(0.4f);
    EXPECT_FALSE(fade->isPlaying());
    m->PlaySoundFade("plain", 0.1f, 0.1f, 0.1f, 0);  // finished: a new one may start
    EXPECT_EQ(fade->clip()->Name(), "plain");
}

// A manual source belongs to the caller from PlayManualSound until DeleteManualAudioSource. The
// manager only keeps track of which sources it handed out, and the caller starts them.
TEST_F(AudioManagerTest, ManualSourcesAreHandedOutAndTakenBack) {
    AudioManager* m = Create();
    m->SetAudio(false);
    AudioSource* manual = m->PlayManualSound(Tone("zoom", 1));
    ASSERT_NE(manual, nullptr);
    EXPECT_FALSE(manual->isPlaying());  // the caller plays it
    // True although nothing sounds yet: the answer tells whether the source is still handed out,
    // not whether it is playing.
    EXPECT_TRUE(m->IsManualSoundPlaying(manual));
    manual->Play();
    EXPECT_TRUE(manual->isPlaying());  // not affected by the switches
    EXPECT_FALSE(m->IsManualSoundPlaying(m->_sfxJuke.Get()));
    m->DeleteManualAudioSource(m->_sfxJuke.Get());  // not a manual source: left alone
    EXPECT_TRUE(m->_sfxJuke);
    m->DeleteManualAudioSource(manual);
    EXPECT_FALSE(m->IsManualSoundPlaying(manual));
    eng->Step(0.016f);
}

// Three connectors share one button. The one with an effect name ends up on the plain source and
// the one with a clip on the pitched pool, so a single click can be counted separately for each.
TEST_F(AudioManagerTest, ButtonsAndAnimationsPlayThroughTheManager) {
    AudioManager* m = Create();
    engine::Button* button;
    {
        engine::World::BuildScope scope(eng->world());
        engine::GameObject* g = eng->world().CreateUI("Button");
        button = g->AddComponent<engine::Button>();
        g->AddComponent<OnClickSound>()->audioName = "plain";
        g->AddComponent<OnClickAudioClip>()->clip = Tone("click", 0.2f);
        g->AddComponent<AnimatorSound>();
    }
    button->onClick.Invoke();
    EXPECT_EQ(OneShots(m->_sfxJuke), 1);
    EXPECT_EQ(OneShots(m->_sfxPitchedJukes[0]), 1);
    button->GetComponent<AnimatorSound>()->PlaySound("plain");
    EXPECT_EQ(OneShots(m->_sfxJuke), 2);

    // A connector destroyed before its button leaves no dangling listener.
    eng->world().Destroy(button->GetComponent<OnClickSound>());
    // Destruction takes effect at the end of the frame, so a step is needed before the button is
    // pressed again.
    eng->Step(0.016f);
    button->onClick.Invoke();
    // Still 2: the click no longer reaches the destroyed connector, and the earlier half-second
    // shots have not run out after one short frame.
    EXPECT_EQ(OneShots(m->_sfxJuke), 2);

    engine::GameObject* bare = eng->world().Create("NoButton");
    // The warning comes as soon as the component is added, without a frame being stepped.
    bare->AddComponent<OnClickSound>();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[OnClickSound] WARNING: no button"));
}

}  // namespace
}  // namespace Orvanta
