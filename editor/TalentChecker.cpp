/*
 * Runs a timed mock analysis as a small state machine. startAnalysis stores four level sources,
 * enters the analysing state and starts a 66 ms timer. Each tick moves a step counter up to 8, and
 * at tick 150 the timer stops and a verdict becomes the message in the result state. Verdicts are
 * drawn from a fixed list in a shuffled order, without repeats until the order is used up, then
 * reshuffled. Every change of state or step reaches the owner through notify.
 */
#include "TalentChecker.h"

#include <utility>

namespace
{
    // 66 ms per tick, so about 15 ticks a second.
    constexpr int tickIntervalMs = 66;
    // The step rises once every 15 ticks and stops at 8, which it reaches at tick 120, about 7.9
    // seconds in.
    constexpr int ticksPerStep = 15;
    constexpr int lastStep = 8;
    // 150 × 66 ms = 9900 ms after the start, so the last step stays on show for 30 ticks, about
    // two seconds, before the verdict.
    constexpr int verdictTick = 150;

    const char* const noSignalText = "Aucun signal detecte.\nJouez de la musique !";
}

TalentChecker::TalentChecker()
{
    // Filling the order here means the first verdict already has a shuffled order to draw from.
    shuffleVerdicts();
}

TalentChecker::~TalentChecker()
{
    // No tick may reach a half-destroyed sequencer.
    stopTimer();
}

void TalentChecker::startAnalysis (const std::atomic<float>* peak,
                                   const std::atomic<float>* rms,
                                   const std::atomic<float>* bpm,
                                   const std::atomic<float>* sampleRate)
{
    peakSource = peak;
    rmsSource = rms;
    bpmSource = bpm;
    sampleRateSource = sampleRate;

    // Starting again mid-analysis clears the old message and counters, so the sequence always
    // begins at step 0.
    state = analysing;
    message.clear();
    step = 0;
    ticks = 0;

    // Listeners see the analysing state at step 0 at once, before the first tick arrives.
    notify();
    startTimer (tickIntervalMs);
}

void TalentChecker::showNoSignal()
{
    state = noSignal;
    message = noSignalText;
    notify();
}

void TalentChecker::reset()
{
    // The timer stops first, so no tick can run between the clears below.
    stopTimer();
    state = idle;
    step = 0;
    ticks = 0;
    peakSource = nullptr;
    rmsSource = nullptr;
    bpmSource = nullptr;
    sampleRateSource = nullptr;
    notify();
}

void TalentChecker::timerCallback()
{
    ++ticks;

    // Integer division: for example, tick 44 gives 44 / 15 = 2, and any tick from 120 on gives 8.
    const int newStep = juce::jmin (ticks / ticksPerStep, lastStep);

    // Listeners hear of step changes only, once every 15 ticks, not of every tick.
    if (newStep != step)
    {
        step = newStep;
        notify();
    }

    // Reaching 150 ticks already implies step 8; the timer stops so that exactly one verdict is
    // dealt.
    if (step >= lastStep && ticks >= verdictTick)
    {
        stopTimer();

        // Once every verdict in the current order has been dealt, a new order is shuffled; each
        // verdict therefore appears once per round.
        if (nextIndex >= (int) order.size())
            shuffleVerdicts();

        const int verdict = order[(size_t) nextIndex];
        ++nextIndex;

        message = getVerdicts()[verdict];
        state = result;
        notify();
    }
}

void TalentChecker::shuffleVerdicts()
{
    // The order has exactly one slot per verdict, so any index it holds is valid in the list.
    const int size = getVerdicts().size();

    order.resize ((size_t) size);

    for (int i = 0; i < size; ++i)
        order[(size_t) i] = i;

    // Fisher-Yates from the top: every permutation equally likely.
    for (int i = size - 1; i >= 1; --i)
    {
        // j falls anywhere from 0 to i inclusive, so an element may stay where it is.
        const int j = random.nextInt (i + 1);
        std::swap (order[(size_t) i], order[(size_t) j]);
    }

    // Dealing starts again from the front of the new order.
    nextIndex = 0;
}

void TalentChecker::notify()
{
    // With no callback set, changes go unreported.
    if (onStateChange != nullptr)
        onStateChange();
}

const juce::StringArray& TalentChecker::getVerdicts()
{
    // A function-local static is built once, on the first call, and shared by every checker.
    static const juce::StringArray verdicts {
        "Tu as bcp de Talent",
        "Aucun Talent",
        "Sans aucun doute\nTalentueux",
        "Probablement bien",
        "Probablement pas bien",
        "Absolument super",
        "C'est un hit",
        "C'est pas un hit",
        "Demande a ton inge son",
        "Tu connais Grimtok ?\nCa peut t'aider",
        "En tout cas\nle kick est bien ...",
        "Lache pas les etudes",
        "En vrai de vrai, ca tue",
        "Mdr c'est quoi\ncette basse ?",
        "Si le but c'est d'etre\ncringe, c'est super",
        "Aie aie aie...",
        "Pour Demacia !!!",
        "Ca manque de techniques\nde prod americaines",
        "Avec le code ICFRBSKC0\ny'a -5% sur Grimtok",
        "Tout le monde sait\nque c'est nul mais\npersonne ne le dit",
        "Bravo tu as du Talent",
        "Dans la France de Zubrane,\nc'est pas si pire",
        "Perso j'adore\n(je suis une IA)",
        "Augmenter le BPM rendrait\nca mieux, mais ok",
        "L'instru c'est le mix ?",
        "Ca fait un peu\ntype beat mais bon",
        "Je pense qu'au master\nil pourra rattraper",
        "Serieux ?....",
        "J'en ai marre d'ecouter\ndes prods comme ca",
        "Et sinon tu changes\nde style des fois ?",
        "Ca merite juste un : Vu",
        "Y'a clairement un souci\nvers 450Hz",
        "Mdr on dirait du Suno",
        "Ferme ton DAW\net va dormir",
        "Imagine ca en soiree,\nla honte",
        "Le mix on dirait\nune terreur nocturne",
        "Lance un nouveau projet\nje pense",
        "C'est tres tres frais",
        "La melo est OK\nmais la rythmique ....",
        "Ne confie pas ton avenir\na un plugin",
        "Tu connais Pelvaro ?",
        "Tout est catastrophique",
        "La y'a un truc...\ncontinue",
        "C'est propre, j'avoue",
        "T'es pas loin d'un banger",
        "Ca peut tourner\nen boucle ca",
        "Y'a du potentiel\ncash la",
        "Ca depend du casque\nje pense...",
        "En voiture ca passe\npeut-etre",
        "Y'a une idee...\nquelque part",
        "C'est... une direction\nartistique",
        "J'ai deja entendu pire\n(je crois)",
        "Disons que c'est\nexperimental",
        "C'est courageux\nen tout cas",
        "C'est un bug\nou c'est volontaire ?",
        "On dirait un projet\nsauvegarde par erreur",
        "T'as oublie d'ecouter ?",
        "Y'a un plugin qui souffre\nquelque part",
        "Le kick et la basse\nsont en guerre",
        "Y'a un truc bizarre\ndans les mids",
        "Le stereo field\nest en PLS",
        "Ca clip meme\nquand ca joue pas",
        "Le low-end\ndemande de l'aide",
        "Y'a trop de reverb\nou pas assez... mystere",
        "Je refuse d'analyser ca",
        "Je vais faire comme si\nj'avais rien entendu",
        "C'est une blague ?\nDis-moi que oui",
        "Je suis qu'un plugin\nmais la...",
        "Merci pour ce moment",
        "Je vais pretendre que\nc'etait volontaire",
        "Ca sonne YouTube 2013",
        "On dirait un tuto\nmal suivi",
        "T'as regarde combien\nde tutos ?",
        "C'est du type beat\nqui type beat",
        "Y'a aucun plugin\nqui peut sauver ca",
        "T'as oublie le mix\nou c'est le concept ?",
        "T'as mis un EQ\nau hasard ?",
        "Le probleme\nc'est pas le mix...",
        "Ca existe",
        "Plugin manquant :\nSnodrik.vst",
        "Supprime"
    };

    return verdicts;
}
