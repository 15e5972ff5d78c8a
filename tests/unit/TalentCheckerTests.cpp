/*
 * Tests TalentChecker, a timer-driven fake analysis that ends in a verdict drawn from a list of 81
 * texts. A friend struct reaches its private tick count, deck order, draw index and timer, and
 * calls timerCallback directly, so most tests drive ticks without a message loop. The fixture
 * hands the checker four atomics as sources and records every onStateChange callback with the
 * state, step, tick count and message at that moment. The tests cover the state order idle →
 * analysing → result (or noSignal), the step schedule, the deck being used up before a reshuffle,
 * and a byte-for-byte table of the verdict texts.
 */
#include "ComponentTestUtils.h"
#include "TalentChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace ComponentTestUtils;

// Calls timerCallback directly, so a tick needs no running timer and happens exactly when the test
// asks for it.
struct TalentCheckerTestAccess
{
    static void tick (TalentChecker& t)                          { t.timerCallback(); }
    static int ticks (const TalentChecker& t)                    { return t.ticks; }
    static int nextIndex (const TalentChecker& t)                { return t.nextIndex; }
    static const std::vector<int>& order (const TalentChecker& t) { return t.order; }
    // Reports 0 when the timer is stopped, so one value covers both "running" and "at what
    // interval".
    static int timerInterval (const TalentChecker& t)            { return t.isTimerRunning() ? t.getTimerInterval() : 0; }

    // A fixed seed makes the shuffle repeatable, so it can be compared with a reference
    // Fisher–Yates run.
    static void shuffleWithSeed (TalentChecker& t, juce::int64 seed)
    {
        t.random.setSeed (seed);
        t.shuffleVerdicts();
    }
};

using Access = TalentCheckerTestAccess;

namespace
{
    // At 15 ticks per step, 150 ticks pass through steps 1 to 8 and then give the verdict.
    constexpr int ticksPerAnalysis = 150;
    const juce::String noSignalText { "Aucun signal detecte.\nJouez de la musique !" };

    struct Notification
    {
        TalentChecker::State state;
        int step;
        int ticks;
        juce::String message;
    };

    struct TalentCheckerTest : ::testing::Test
    {
        TalentCheckerTest()
        {
            // Copies the fields at notification time, so later changes to the checker do not alter
            // what was recorded.
            checker.onStateChange = [this]
            {
                notifications.push_back ({ checker.state, checker.step, Access::ticks (checker), checker.message });
            };
        }

        void start() { checker.startAnalysis (&peak, &rms, &bpm, &sampleRate); }

        void tick (int count)
        {
            for (int i = 0; i < count; ++i)
                Access::tick (checker);
        }

        /** Runs a whole analysis and returns its verdict. */
        juce::String analyse()
        {
            // Each call draws one card from the deck and advances nextIndex by one.
            start();
            tick (ticksPerAnalysis);
            return checker.message;
        }

        void expectSourcesCleared() const
        {
            EXPECT_EQ (checker.peakSource, nullptr);
            EXPECT_EQ (checker.rmsSource, nullptr);
            EXPECT_EQ (checker.bpmSource, nullptr);
            EXPECT_EQ (checker.sampleRateSource, nullptr);
        }

        std::atomic<float> peak { 0.5f }, rms { 0.1f }, bpm { 120.0f }, sampleRate { 48000.0f };
        TalentChecker checker;
        std::vector<Notification> notifications;
    };

    // True only if the order holds each index from 0 to 80 exactly once; the final size check
    // catches an order with too few or too many indices.
    bool isPermutationOfDeckIndices (const std::vector<int>& order)
    {
        std::vector<int> sorted (order);
        std::sort (sorted.begin(), sorted.end());

        for (size_t i = 0; i < sorted.size(); ++i)
            if (sorted[i] != (int) i)
                return false;

        return sorted.size() == (size_t) TalentChecker::getVerdicts().size();
    }
}

TEST_F (TalentCheckerTest, StartsIdleWithAShuffledDeck)
{
    EXPECT_EQ (checker.state, TalentChecker::idle);
    EXPECT_TRUE (checker.message.isEmpty());
    EXPECT_EQ (checker.step, 0);
    EXPECT_EQ (Access::nextIndex (checker), 0);
    EXPECT_TRUE (isPermutationOfDeckIndices (Access::order (checker)));
    EXPECT_EQ (Access::timerInterval (checker), 0);
    expectSourcesCleared();
}

TEST_F (TalentCheckerTest, StartNotifiesOnceThenRunsTheTimer)
{
    // A no-signal message exists first, so the check below can show that start clears it.
    checker.showNoSignal();
    notifications.clear();

    start();

    ASSERT_EQ (notifications.size(), 1u);
    EXPECT_EQ (notifications[0].state, TalentChecker::analysing);
    EXPECT_EQ (notifications[0].step, 0);
    EXPECT_EQ (notifications[0].ticks, 0);
    EXPECT_TRUE (notifications[0].message.isEmpty()) << "the previous message must be gone";

    // 150 ticks at 66 ms come to about 9.9 s per analysis.
    EXPECT_EQ (Access::timerInterval (checker), 66);
    EXPECT_EQ (checker.peakSource, &peak);
    EXPECT_EQ (checker.rmsSource, &rms);
    EXPECT_EQ (checker.bpmSource, &bpm);
    EXPECT_EQ (checker.sampleRateSource, &sampleRate);
}

TEST_F (TalentCheckerTest, NotifiesAtEachStepChangeAndAtTheVerdict)
{
    start();
    notifications.clear();

    for (int t = 1; t <= ticksPerAnalysis; ++t)
    {
        Access::tick (checker);

        // Step is t / 15 capped at 8: tick 44 gives step 2, and tick 135 would give 9, which is
        // capped to 8.
        EXPECT_EQ (checker.step, std::min (t / 15, 8)) << "tick " << t;

        if (t < ticksPerAnalysis)
        {
            ASSERT_EQ (checker.state, TalentChecker::analysing) << "tick " << t;
            ASSERT_EQ (Access::timerInterval (checker), 66) << "tick " << t;
        }
    }

    // No notification comes at 135 because the step stays at 8 there; the ninth notification is
    // the verdict at 150.
    const std::vector<int> expectedTicks { 15, 30, 45, 60, 75, 90, 105, 120, 150 };
    ASSERT_EQ (notifications.size(), expectedTicks.size());

    for (size_t i = 0; i < expectedTicks.size(); ++i)
    {
        EXPECT_EQ (notifications[i].ticks, expectedTicks[i]);
        EXPECT_EQ (notifications[i].step, std::min ((int) i + 1, 8));
    }

    const auto& verdict = notifications.back();
    EXPECT_EQ (verdict.state, TalentChecker::result);
    // The first draw takes the card at deck position 0.
    EXPECT_EQ (verdict.message, TalentChecker::getVerdicts()[Access::order (checker)[0]]);
    EXPECT_EQ (Access::nextIndex (checker), 1);
    EXPECT_EQ (Access::timerInterval (checker), 0) << "the verdict stops the timer";
    // The sources are kept after the verdict; only reset or showNoSignal clears them.
    EXPECT_EQ (checker.rmsSource, &rms) << "the console still shows the values with the verdict";
}

TEST_F (TalentCheckerTest, EveryVerdictComesOnceBeforeTheDeckIsReshuffled)
{
    std::set<juce::String> seen;
    // A copy, so the later comparison can show the deck was not reshuffled while cards remained.
    const auto firstDeck = Access::order (checker);

    for (int i = 0; i < 81; ++i)
    {
        const auto verdict = analyse();
        EXPECT_EQ (verdict, TalentChecker::getVerdicts()[firstDeck[(size_t) i]]) << "analysis " << i;
        seen.insert (verdict);
        // reset keeps the deck and the draw index, so the next analysis takes the next card.
        checker.reset();
    }

    EXPECT_EQ (seen.size(), 81u);
    EXPECT_EQ (Access::nextIndex (checker), 81);
    // After 81 draws nextIndex equals the deck size, and the reshuffle is left to the next draw.
    EXPECT_EQ (Access::order (checker), firstDeck) << "no reshuffle before the deck is used up";

    // The 82nd draw takes the first card of a fresh deck.
    const auto verdict = analyse();

    EXPECT_EQ (Access::nextIndex (checker), 1);
    EXPECT_TRUE (isPermutationOfDeckIndices (Access::order (checker)));
    EXPECT_EQ (verdict, TalentChecker::getVerdicts()[Access::order (checker)[0]]);
}

TEST_F (TalentCheckerTest, ShuffleIsFisherYatesFromTheTop)
{
    // The reference below walks i from 80 down to 1 and swaps it with a random index in [0, i].
    for (const juce::int64 seed : { 1, 42, 20240607 })
    {
        Access::shuffleWithSeed (checker, seed);

        std::vector<int> expected (81);
        for (int i = 0; i < 81; ++i)
            expected[(size_t) i] = i;

        juce::Random random (seed);
        // The same seeded juce::Random must make the same nextInt calls in the same order, or the
        // decks differ.
        for (int i = 80; i >= 1; --i)
            std::swap (expected[(size_t) i], expected[(size_t) random.nextInt (i + 1)]);

        EXPECT_EQ (Access::order (checker), expected) << "seed " << seed;
        EXPECT_EQ (Access::nextIndex (checker), 0);
    }
}

TEST_F (TalentCheckerTest, ResetReturnsToIdleKeepingTheVerdictAndTheDeck)
{
    const auto verdict = analyse();
    // A copy taken after the draw, to show that reset neither reshuffles nor rewinds.
    const auto deck = Access::order (checker);
    notifications.clear();

    checker.reset();

    ASSERT_EQ (notifications.size(), 1u);
    EXPECT_EQ (notifications[0].state, TalentChecker::idle);
    EXPECT_EQ (checker.step, 0);
    EXPECT_EQ (Access::ticks (checker), 0);
    EXPECT_EQ (checker.message, verdict);
    EXPECT_FALSE (verdict.isEmpty());
    EXPECT_EQ (Access::nextIndex (checker), 1);
    EXPECT_EQ (Access::order (checker), deck);
    EXPECT_EQ (Access::timerInterval (checker), 0);
    expectSourcesCleared();
}

TEST_F (TalentCheckerTest, ResetDuringAnAnalysisStopsIt)
{
    start();
    tick (40);

    checker.reset();

    EXPECT_EQ (checker.state, TalentChecker::idle);
    EXPECT_EQ (checker.step, 0);
    EXPECT_EQ (Access::ticks (checker), 0);
    EXPECT_EQ (Access::timerInterval (checker), 0);
    // The analysis stopped at tick 40, before tick 150, so no card was taken.
    EXPECT_EQ (Access::nextIndex (checker), 0) << "no verdict was drawn";
}

TEST_F (TalentCheckerTest, NoSignalFromIdleAndAgainNotifiesEachTime)
{
    for (size_t call = 1; call <= 2; ++call)
    {
        // Calling it twice in a row must notify twice, even though the state does not change.
        checker.showNoSignal();

        ASSERT_EQ (notifications.size(), call);
        EXPECT_EQ (notifications.back().state, TalentChecker::noSignal);
        EXPECT_EQ (notifications.back().message, noSignalText);
        EXPECT_EQ (checker.step, 0);
        EXPECT_EQ (Access::ticks (checker), 0);
        EXPECT_EQ (Access::timerInterval (checker), 0);
        expectSourcesCleared();
    }

    EXPECT_EQ (checker.message.toStdString(), "Aucun signal detecte.\nJouez de la musique !");

    // An analysis may follow the no-signal screen.
    const auto verdict = analyse();
    EXPECT_EQ (checker.state, TalentChecker::result);
    EXPECT_NE (verdict, noSignalText);
}

TEST (TalentChecker, RunsWithoutACallback)
{
    TalentChecker checker;
    std::atomic<float> value { 1.0f };

    // One atomic serves as all four sources; with no onStateChange set, each state change must
    // still run without a callback.
    checker.startAnalysis (&value, &value, &value, &value);
    for (int i = 0; i < ticksPerAnalysis; ++i)
        Access::tick (checker);

    EXPECT_EQ (checker.state, TalentChecker::result);
    EXPECT_TRUE (TalentChecker::getVerdicts().contains (checker.message));

    checker.reset();
    checker.showNoSignal();
    EXPECT_EQ (checker.state, TalentChecker::noSignal);
}

TEST (TalentChecker, RealTimerDrivesTheTicks)
{
    TalentChecker checker;
    std::atomic<float> value { 1.0f };
    checker.startAnalysis (&value, &value, &value, &value);

    // The first step change comes after 15 ticks of 66 ms.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return checker.step == 1; }, 5000));
    EXPECT_GE (Access::ticks (checker), 15);
}

TEST (TalentChecker, InstancesShareTheTextsButDrawFromTheirOwnDecks)
{
    TalentChecker first, second;
    std::atomic<float> value { 1.0f };

    // Two instances built one after the other must not share a seed.
    EXPECT_NE (Access::order (first), Access::order (second)) << "each instance seeds its own deck";

    auto analyse = [&value] (TalentChecker& checker)
    {
        checker.startAnalysis (&value, &value, &value, &value);

        for (int i = 0; i < ticksPerAnalysis; ++i)
            Access::tick (checker);

        const auto verdict = checker.message;
        checker.reset();
        return verdict;
    };

    // Interleaved draws: each instance walks its own deck through the one list of
    // texts, and a draw from one moves nothing in the other.
    const auto& texts = TalentChecker::getVerdicts();

    for (int draw = 0; draw < 3; ++draw)
    {
        EXPECT_EQ (analyse (first), texts[Access::order (first)[(size_t) draw]]) << "draw " << draw;
        // The second instance has drawn only in earlier rounds, so its index still equals draw.
        EXPECT_EQ (Access::nextIndex (second), draw) << "draw " << draw;

        EXPECT_EQ (analyse (second), texts[Access::order (second)[(size_t) draw]]) << "draw " << draw;
        EXPECT_EQ (Access::nextIndex (first), draw + 1) << "draw " << draw;
    }
}

//==============================================================================
// The verdict texts, row by row as written down for the result screen ("\n"
// is a line break). Parsed here so a single changed character shows up.
namespace
{
    // One row per verdict, with its index and its text in quotes; a backslash followed by n stands
    // for a line break. The raw string starts and ends with a line break, and those empty lines
    // are skipped.
    const char* const expectedVerdictRows = R"ROWS(
| 0 | "Tu as bcp de Talent" |
| 1 | "Aucun Talent" |
| 2 | "Sans aucun doute\nTalentueux" |
| 3 | "Probablement bien" |
| 4 | "Probablement pas bien" |
| 5 | "Absolument super" |
| 6 | "C'est un hit" |
| 7 | "C'est pas un hit" |
| 8 | "Demande a ton inge son" |
| 9 | "Tu connais Grimtok ?\nCa peut t'aider" |
| 10 | "En tout cas\nle kick est bien ..." |
| 11 | "Lache pas les etudes" |
| 12 | "En vrai de vrai, ca tue" |
| 13 | "Mdr c'est quoi\ncette basse ?" |
| 14 | "Si le but c'est d'etre\ncringe, c'est super" |
| 15 | "Aie aie aie..." |
| 16 | "Pour Demacia !!!" |
| 17 | "Ca manque de techniques\nde prod americaines" |
| 18 | "Avec le code ICFRBSKC0\ny'a -5% sur Grimtok" |
| 19 | "Tout le monde sait\nque c'est nul mais\npersonne ne le dit" |
| 20 | "Bravo tu as du Talent" |
| 21 | "Dans la France de Zubrane,\nc'est pas si pire" |
| 22 | "Perso j'adore\n(je suis une IA)" |
| 23 | "Augmenter le BPM rendrait\nca mieux, mais ok" |
| 24 | "L'instru c'est le mix ?" |
| 25 | "Ca fait un peu\ntype beat mais bon" |
| 26 | "Je pense qu'au master\nil pourra rattraper" |
| 27 | "Serieux ?...." |
| 28 | "J'en ai marre d'ecouter\ndes prods comme ca" |
| 29 | "Et sinon tu changes\nde style des fois ?" |
| 30 | "Ca merite juste un : Vu" |
| 31 | "Y'a clairement un souci\nvers 450Hz" |
| 32 | "Mdr on dirait du Suno" |
| 33 | "Ferme ton DAW\net va dormir" |
| 34 | "Imagine ca en soiree,\nla honte" |
| 35 | "Le mix on dirait\nune terreur nocturne" |
| 36 | "Lance un nouveau projet\nje pense" |
| 37 | "C'est tres tres frais" |
| 38 | "La melo est OK\nmais la rythmique ...." |
| 39 | "Ne confie pas ton avenir\na un plugin" |
| 40 | "Tu connais Pelvaro ?" |
| 41 | "Tout est catastrophique" |
| 42 | "La y'a un truc...\ncontinue" |
| 43 | "C'est propre, j'avoue" |
| 44 | "T'es pas loin d'un banger" |
| 45 | "Ca peut tourner\nen boucle ca" |
| 46 | "Y'a du potentiel\ncash la" |
| 47 | "Ca depend du casque\nje pense..." |
| 48 | "En voiture ca passe\npeut-etre" |
| 49 | "Y'a une idee...\nquelque part" |
| 50 | "C'est... une direction\nartistique" |
| 51 | "J'ai deja entendu pire\n(je crois)" |
| 52 | "Disons que c'est\nexperimental" |
| 53 | "C'est courageux\nen tout cas" |
| 54 | "C'est un bug\nou c'est volontaire ?" |
| 55 | "On dirait un projet\nsauvegarde par erreur" |
| 56 | "T'as oublie d'ecouter ?" |
| 57 | "Y'a un plugin qui souffre\nquelque part" |
| 58 | "Le kick et la basse\nsont en guerre" |
| 59 | "Y'a un truc bizarre\ndans les mids" |
| 60 | "Le stereo field\nest en PLS" |
| 61 | "Ca clip meme\nquand ca joue pas" |
| 62 | "Le low-end\ndemande de l'aide" |
| 63 | "Y'a trop de reverb\nou pas assez... mystere" |
| 64 | "Je refuse d'analyser ca" |
| 65 | "Je vais faire comme si\nj'avais rien entendu" |
| 66 | "C'est une blague ?\nDis-moi que oui" |
| 67 | "Je suis qu'un plugin\nmais la..." |
| 68 | "Merci pour ce moment" |
| 69 | "Je vais pretendre que\nc'etait volontaire" |
| 70 | "Ca sonne YouTube 2013" |
| 71 | "On dirait un tuto\nmal suivi" |
| 72 | "T'as regarde combien\nde tutos ?" |
| 73 | "C'est du type beat\nqui type beat" |
| 74 | "Y'a aucun plugin\nqui peut sauver ca" |
| 75 | "T'as oublie le mix\nou c'est le concept ?" |
| 76 | "T'as mis un EQ\nau hasard ?" |
| 77 | "Le probleme\nc'est pas le mix..." |
| 78 | "Ca existe" |
| 79 | "Plugin manquant :\nSnodrik.vst" |
| 80 | "Supprime" |
)ROWS";

    struct VerdictRow
    {
        int index;
        std::string text;
    };

    std::vector<VerdictRow> parseVerdictRows()
    {
        std::vector<VerdictRow> rows;

        for (const auto& line : juce::StringArray::fromLines (expectedVerdictRows))
        {
            // Skips the empty lines at each end of the raw string.
            if (line.trim().isEmpty())
                continue;

            // | index | "text" |
            const auto index = line.fromFirstOccurrenceOf ("|", false, false).upToFirstOccurrenceOf ("|", false, false);
            // Takes the text between the first and the last double quote, so the apostrophes
            // inside a text stay part of it.
            const auto quoted = line.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false);

            // Turns the two characters backslash and n into a real line break, so the text
            // compares with the checker's string exactly.
            rows.push_back ({ index.trim().getIntValue(), quoted.replace ("\\n", "\n").toStdString() });
        }

        return rows;
    }

    const std::vector<VerdictRow>& verdictRows()
    {
        // Parsed once and then shared by every parameterised case.
        static const auto rows = parseVerdictRows();
        return rows;
    }
}

TEST (TalentCheckerVerdicts, ListHoldsEightyOneTextsOfAtMostThreeLines)
{
    ASSERT_EQ (verdictRows().size(), 81u);
    ASSERT_EQ (TalentChecker::getVerdicts().size(), 81);

    for (const auto& text : TalentChecker::getVerdicts())
    {
        // fromLines splits on line breaks, so a text with two "\n" has three lines, the most
        // allowed.
        EXPECT_LE (juce::StringArray::fromLines (text).size(), 3) << text;
        // Only line breaks and the printable ASCII range 0x20 to 0x7e may appear, so accented
        // letters are written without accents.
        for (const char c : text.toStdString())
            EXPECT_TRUE (c == '\n' || (c >= 0x20 && c <= 0x7e)) << "plain ASCII only: " << text;
    }
}

class TalentCheckerVerdictText : public ::testing::TestWithParam<int>
{
};

TEST_P (TalentCheckerVerdictText, MatchesByteForByte)
{
    const auto& row = verdictRows().at ((size_t) GetParam());

    // The row at each position must carry that same index, so the table's order is checked as well
    // as its texts.
    ASSERT_EQ (row.index, GetParam());
    EXPECT_EQ (TalentChecker::getVerdicts()[row.index].toStdString(), row.text);
}

// Range (0, 81) runs 0 to 80, one case for each verdict.
INSTANTIATE_TEST_SUITE_P (AllRows, TalentCheckerVerdictText, ::testing::Range (0, 81));
