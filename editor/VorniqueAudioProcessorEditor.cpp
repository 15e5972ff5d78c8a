#include "VorniqueAudioProcessorEditor.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    //==============================================================================
    // Window size rules.
    constexpr int defaultWidth = 1050, defaultHeight = 700;
    constexpr int minWidth = 375, minHeight = 250;
    constexpr int maxWidth = 1500, maxHeight = 1000;
    constexpr double aspectRatio = 1.5;
    constexpr int editorTimerPeriodMs = 33;

    //==============================================================================
    // Child bounds in design units. Each value is scaled and rounded by itself, so
    // the pads' irregular positions are kept exactly as drawn in the artwork.
    struct DesignBox { float x, y, w, h; };

    constexpr DesignBox padBoxes[VorniqueAudioProcessor::numPads]
    {
        {  62.89f, 192.43f, 94.5f, 84.5f },
        { 163.42f, 191.9f,  94.5f, 84.5f },
        { 263.19f, 192.25f, 94.5f, 84.5f },
        {  62.93f, 282.87f, 94.5f, 84.5f },
        { 163.5f,  282.9f,  94.5f, 84.5f },
        { 263.19f, 282.64f, 94.5f, 84.5f },
        {  62.65f, 372.97f, 94.5f, 84.5f },
        { 163.5f,  373.29f, 94.5f, 84.5f },
        { 263.19f, 373.03f, 94.5f, 84.5f },
    };

    constexpr DesignBox analyseBox { 417.0f, 423.98f, 132.0f, 43.5f };
    constexpr DesignBox knobBox    { 94.91f, 461.32f, 17.0f, 17.0f };
    constexpr DesignBox vuBox      { 117.28999f, 465.546f, 234.0f, 8.0f };
    constexpr DesignBox needleBox  { 412.9f, 214.57999f, 136.0f, 136.0f };  // centred on the pivot

    // The needle's pivot and lengths, kept unrounded so the needle moves smoothly.
    constexpr float needlePivotX = 480.9f, needlePivotY = 282.58f;
    constexpr float needleLength = 63.0f, needleStart = 17.0f;

    // Where "OK" is drawn and clicked in the result state.
    constexpr int okX = 325, okY = 460, okW = 100, okH = 30;

    //==============================================================================
    // Painting.
    const juce::Colour fallbackFillColour { 0xff8b6914 };
    const juce::Colour resultTextColour   { 0xff5a4a3a };
    const juce::Colour veilColour         { 0xed000000 };
    const juce::Colour consoleFirstColour { 0xffddaa44 };
    const juce::Colour consoleLineColour  { 0xff88cc66 };

    const juce::Rectangle<float> resultScreenArea { 392.0f, 354.8f, 180.0f, 56.5f };
    const juce::Rectangle<int>   resultTextArea   { 410, 365, 144, 36 };
    const juce::Rectangle<float> logoArea         { 54.16f, 21.0f, 326.5f, 98.0f };

    constexpr float consoleX = 68.0f, consoleTop = 200.0f, consoleW = 290.0f, consoleRowH = 18.0f;
    constexpr float resultLabelGap = 4.0f;
    constexpr int maxConsoleLines = 8;

    // Every console row and "--> Resultat :" below the last one.
    const juce::Rectangle<float> consoleArea { consoleX, consoleTop, consoleW,
                                               consoleRowH * (float) maxConsoleLines + resultLabelGap + consoleRowH };
    constexpr float consoleFontHeight = 11.0f;
    constexpr float resultTextHeight = 12.0f, noSignalTextHeight = 9.0f, okTextHeight = 18.0f;
    constexpr int resultTextMaxLines = 3;

    const char* const analysingText = "Analyse de votre\nmusique en cours...";

    //==============================================================================
    // Console values.
    constexpr float consoleFloorDb = -96.0f;
    constexpr float lufsOffsetDb = 0.7f;
    constexpr float crestMinRms = 0.0001f;
    constexpr float defaultSampleRate = 44100.0f;

    // Below this input RMS the analyse button reports silence.
    constexpr float silenceThreshold = 0.001f;

    //==============================================================================
    float scaleForWidth (int width) noexcept
    {
        return (float) width / VorniqueAudioProcessorEditor::designWidth;
    }

    // Nearest integer, halves away from zero; the product stays in single precision.
    int scaled (float designValue, float scale) noexcept
    {
        const float product = designValue * scale;
        return (int) std::lround (product);
    }

    juce::Rectangle<int> scaledBox (const DesignBox& box, float scale) noexcept
    {
        return { scaled (box.x, scale), scaled (box.y, scale), scaled (box.w, scale), scaled (box.h, scale) };
    }

    float dbOf (const std::atomic<float>* source) noexcept
    {
        if (source == nullptr)
            return consoleFloorDb;

        // A level at or below 0 (or NaN) shows the floor.
        return juce::Decibels::gainToDecibels (source->load(), consoleFloorDb);
    }

    // Values a measurement could hold but an int cannot (NaN, infinities, absurd
    // magnitudes) are brought into int range first (NaN reads as 0): converting
    // them is undefined.
    float clampedToIntRange (float v) noexcept
    {
        constexpr float limit = 2147483520.0f;   // largest float below 2^31
        return std::isnan (v) ? 0.0f : std::clamp (v, -limit, limit);
    }

    int toIntTruncated (float v) noexcept  { return (int) clampedToIntRange (v); }
    int toIntRounded (float v) noexcept    { return (int) std::lround (clampedToIntRange (v)); }

    juce::String oneDecimal (float v)
    {
        return juce::String ((double) v, 1);
    }

    // How far what is drawn for an element may reach beyond its box: the soft
    // edge of a stretched picture, a glyph's overhang.
    constexpr float bleedDesign = 1.0f, bleedPixels = 1.0f;

    /** Whether anything drawn into the box (design units) can land in the region
        being repainted. g must not be scaled yet: its clip region is then tested
        rectangle by rectangle, not as one bounding box. */
    bool clipReaches (const juce::Graphics& g, juce::Rectangle<float> designBox, float scale)
    {
        const auto pixels = (designBox.expanded (bleedDesign) * scale).expanded (bleedPixels);
        return g.clipRegionIntersects (pixels.getSmallestIntegerContainer());
    }

    juce::Font resultFont (const juce::Typeface::Ptr& typeface, float height)
    {
        if (typeface != nullptr)
            return juce::Font (juce::FontOptions (typeface).withPointHeight (height));

        return juce::Font (juce::FontOptions (height, juce::Font::plain).withStyle ("Bold Italic"));
    }
}

//==============================================================================
VorniqueAudioProcessorEditor::VorniqueAudioProcessorEditor (VorniqueAudioProcessor& p)
    : AudioProcessorEditor (&p), audioProcessor (p)
{
    constrainer.setFixedAspectRatio (aspectRatio);
    constrainer.setSizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setConstrainer (&constrainer);
    setResizable (true, true);

    backgroundImage  = loadImageResource ("background_png");
    resultNakedImage = loadImageResource ("resultat_naked_png");
    resultWaitImage  = loadImageResource ("resultat_wait_png");
    logoImage        = loadImageResource ("logo_png");

    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource ("Inter_ExtraBoldItalic_ttf", size);

        if (data != nullptr && size > 0)
            customTypeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    for (int i = 0; i < VorniqueAudioProcessor::numPads; ++i)
    {
        const auto number = juce::String (i + 1);
        const auto normal  = loadImageResource (("btn_normal_"  + number + "_png").toRawUTF8());
        const auto pressed = loadImageResource (("btn_pressed_" + number + "_png").toRawUTF8());

        auto& pad = pads[(size_t) i];
        pad = std::make_unique<SoundpadButton> (normal, pressed);
        pad->onClick = [this, i] { handlePadClick (i); };
        addAndMakeVisible (pad.get());
    }

    analyseButton = std::make_unique<SoundpadButton> (loadImageResource ("btn_analyse_normal_png"),
                                                      loadImageResource ("btn_analyse_pressed_png"));
    analyseButton->onClick = [this] { handleAnalyseClick(); };
    addAndMakeVisible (analyseButton.get());

    levelKnob = std::make_unique<RotaryKnob> (loadImageResource ("knob_png"));
    levelAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (audioProcessor.parameters,
                                                                                              "level", *levelKnob);
    addAndMakeVisible (levelKnob.get());

    vuMeter = std::make_unique<VUMeter> (&audioProcessor.padMixRms);
    addAndMakeVisible (vuMeter.get());

    needleMeter = std::make_unique<NeedleVUMeter> (&audioProcessor.inputRms);
    addAndMakeVisible (needleMeter.get());

    overlay = std::make_unique<OverlayBlocker>();
    overlay->buttonArea = { okX, okY, okW, okH };
    overlay->onClick = [this] { handleOkClick(); };
    addChildComponent (overlay.get());

    talentChecker.onStateChange = [this] { handleAnalysisStateChange(); };

    startTimer (editorTimerPeriodMs);

    // The first layout happens here: the window has been 0 x 0 until now.
    setSize (defaultWidth, defaultHeight);
}

VorniqueAudioProcessorEditor::~VorniqueAudioProcessorEditor()
{
    // No tick may reach a half-destroyed editor.
    stopTimer();
}

juce::Image VorniqueAudioProcessorEditor::loadImageResource (const char* resourceId)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceId, size);

    if (data == nullptr || size <= 0)
        return {};

    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

//==============================================================================
void VorniqueAudioProcessorEditor::resized()
{
    const float s = scaleForWidth (getWidth());

    for (size_t i = 0; i < pads.size(); ++i)
        pads[i]->setBounds (scaledBox (padBoxes[i], s));

    analyseButton->setBounds (scaledBox (analyseBox, s));
    levelKnob->setBounds (scaledBox (knobBox, s));
    vuMeter->setBounds (scaledBox (vuBox, s));
    needleMeter->setBounds (scaledBox (needleBox, s));

    needleMeter->pivotX = needlePivotX * s;
    needleMeter->pivotY = needlePivotY * s;
    needleMeter->needleLength = needleLength * s;
    needleMeter->needleStart = needleStart * s;

    overlay->setBounds (0, 0, getWidth(), getHeight());
    overlay->scale = s;
}

void VorniqueAudioProcessorEditor::timerCallback()
{
    for (int k = 0; k < VorniqueAudioProcessor::numPads; ++k)
    {
        auto& pad = *pads[(size_t) k];
        const bool lit = audioProcessor.isPadPlaying (k);

        if (pad.isLit != lit)
        {
            pad.isLit = lit;
            pad.repaint();
        }
    }

    // The console's live values follow the input while the analysis runs.
    if (talentChecker.state == TalentChecker::State::analysing)
        repaint();
}

//==============================================================================
void VorniqueAudioProcessorEditor::handlePadClick (int index)
{
    audioProcessor.triggerPad (index);
}

void VorniqueAudioProcessorEditor::handleAnalyseClick()
{
    if (talentChecker.state == TalentChecker::State::analysing)
        return;

    const float level = audioProcessor.inputRms.load();

    // A NaN level fails this test and starts an analysis.
    if (level < silenceThreshold)
    {
        talentChecker.showNoSignal();
        return;
    }

    talentChecker.startAnalysis (&audioProcessor.inputPeak, &audioProcessor.inputRms,
                                 &audioProcessor.hostBpm, &audioProcessor.hostSampleRate);
}

void VorniqueAudioProcessorEditor::handleOkClick()
{
    talentChecker.reset();
}

void VorniqueAudioProcessorEditor::handleAnalysisStateChange()
{
    const auto st = talentChecker.state;
    const bool showsConsole = st == TalentChecker::State::analysing || st == TalentChecker::State::result;

    if (st == TalentChecker::State::result)
        audioProcessor.triggerBell();

    if (overlay != nullptr)
    {
        overlay->setVisible (showsConsole);
        overlay->clickable = (st == TalentChecker::State::result);

        // JUCE's resize corner is always on top, so it stays above the overlay.
        if (showsConsole)
            overlay->toFront (false);
    }

    repaint();
}

//==============================================================================
void VorniqueAudioProcessorEditor::OverlayBlocker::mouseDown (const juce::MouseEvent& e)
{
    if (! clickable || onClick == nullptr)
        return;

    // Each edge is truncated toward zero, not rounded.
    const int x0 = (int) ((float) buttonArea.getX() * scale);
    const int y0 = (int) ((float) buttonArea.getY() * scale);
    const int w  = (int) ((float) buttonArea.getWidth() * scale);
    const int h  = (int) ((float) buttonArea.getHeight() * scale);

    if (e.x >= x0 && e.x < x0 + w && e.y >= y0 && e.y < y0 + h)
        onClick();
}

bool VorniqueAudioProcessorEditor::OverlayBlocker::hitTest (int, int)
{
    return true;
}

void VorniqueAudioProcessorEditor::OverlayBlocker::paint (juce::Graphics&)
{
    // Transparent: the editor paints the veil, the console and "OK" itself.
}

//==============================================================================
juce::StringArray VorniqueAudioProcessorEditor::buildConsoleLines (int step,
                                                                   const std::atomic<float>* peakSource,
                                                                   const std::atomic<float>* rmsSource,
                                                                   const std::atomic<float>* bpmSource,
                                                                   const std::atomic<float>* sampleRateSource)
{
    juce::StringArray lines;

    if (step >= 0)
        lines.add ("> Analyse en cours...");

    if (step >= 1)
        lines.add ("> Scan du signal...");

    if (step >= 2)
        lines.add ("> Peak : " + oneDecimal (dbOf (peakSource)) + " dB");

    if (step >= 3)
    {
        const float lufs = dbOf (rmsSource) - lufsOffsetDb;
        lines.add ("> LUFS : " + oneDecimal (lufs));
    }

    if (step >= 4)
    {
        const float bpm = bpmSource != nullptr ? bpmSource->load() : 0.0f;

        if (bpmSource != nullptr && bpm > 0.0f)
            lines.add ("> BPM : " + juce::String (toIntRounded (bpm)));
        else
            lines.add ("> BPM : N/A");
    }

    if (step >= 5)
    {
        const float rate = sampleRateSource != nullptr ? sampleRateSource->load() : defaultSampleRate;
        lines.add ("> Sample Rate : " + juce::String (toIntTruncated (rate)) + " Hz");
    }

    if (step >= 6)
    {
        // Read again here: the peak and RMS may come from other blocks than above.
        const float peak = peakSource != nullptr ? peakSource->load() : 0.0f;
        const float rms = rmsSource != nullptr ? rmsSource->load() : 0.0f;
        const float crest = (rmsSource != nullptr && rms > crestMinRms) ? 20.0f * std::log10 (peak / rms) : 0.0f;
        lines.add ("> Crest Factor : " + oneDecimal (crest) + " dB");
    }

    if (step >= 7)
        lines.add ("> Evaluation du talent...");

    return lines;
}

//==============================================================================
void VorniqueAudioProcessorEditor::paint (juce::Graphics& g)
{
    const float s = scaleForWidth (getWidth());

    // The meters repaint their small areas up to 120 times a second: the result
    // screen's font and text are only worked out when its area is repainted.
    const bool showsScreen = clipReaches (g, resultScreenArea, s);

    if (backgroundImage.isValid())
        drawScaledBackground (g, s);
    else
        g.fillAll (fallbackFillColour);

    if (! showsScreen)
        return;

    g.addTransform (juce::AffineTransform::scale (s));
    drawResultScreen (g);
}

void VorniqueAudioProcessorEditor::drawScaledLogo (juce::Graphics& g, float s)
{
    // Centred in its area with its proportions kept, where that puts it: the
    // area's edges fall between pixels at most sizes, and are kept there.
    const auto designArea = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                .appliedTo (logoImage.getBounds().toFloat(), logoArea);

    scaledLogo.draw (g, logoImage, designArea.transformedBy (juce::AffineTransform::scale (s)));
}

void VorniqueAudioProcessorEditor::drawScaledBackground (juce::Graphics& g, float s)
{
    // The background covers the design space scaled to the window.
    scaledBackground.draw (g, backgroundImage, { 0.0f, 0.0f, designWidth * s, designHeight * s }, fallbackFillColour);
}

void VorniqueAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    const auto st = talentChecker.state;
    const bool isResult = st == TalentChecker::State::result;

    if (st != TalentChecker::State::analysing && ! isResult)
        return;

    const float s = scaleForWidth (getWidth());
    const juce::Rectangle<int> okArea { okX, okY, okW, okH };

    // What lies outside the region being repainted is skipped: a meter's repaint
    // behind the veil builds no console line and no font it would not show.
    const bool showsLogo = logoImage.isValid() && clipReaches (g, logoArea, s);
    const bool showsConsole = clipReaches (g, consoleArea, s);
    const bool showsScreen = clipReaches (g, resultScreenArea, s);
    const bool showsOk = isResult && clipReaches (g, okArea.toFloat(), s);

    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::scale (s));
        g.setColour (veilColour);
        g.fillRect (juce::Rectangle<int> (0, 0, (int) designWidth, (int) designHeight));
    }

    if (showsLogo)
        drawScaledLogo (g, s);

    g.addTransform (juce::AffineTransform::scale (s));

    if (showsConsole)
        drawConsole (g, isResult);

    // Above the veil, so the small screen stays bright.
    if (showsScreen)
        drawResultScreen (g);

    if (showsOk)
    {
        g.setFont (resultFont (customTypeface, okTextHeight));
        g.setColour (consoleFirstColour);
        g.drawText ("OK", okArea.toFloat(), juce::Justification::centred, true);
    }
}

void VorniqueAudioProcessorEditor::drawConsole (juce::Graphics& g, bool withResultLabel)
{
    const auto lines = buildConsoleLines (talentChecker.step,
                                          talentChecker.peakSource, talentChecker.rmsSource,
                                          talentChecker.bpmSource, talentChecker.sampleRateSource);

    g.setFont (juce::Font (juce::FontOptions (juce::Font::getDefaultMonospacedFontName(),
                                              consoleFontHeight, juce::Font::plain)));

    for (int k = 0; k < lines.size(); ++k)
    {
        g.setColour (k == 0 ? consoleFirstColour : consoleLineColour);
        g.drawText (lines[k], juce::Rectangle<float> (consoleX, consoleTop + consoleRowH * (float) k, consoleW, consoleRowH),
                    juce::Justification::centredLeft, false);
    }

    if (withResultLabel)
    {
        const float y = consoleTop + consoleRowH * (float) lines.size() + resultLabelGap;
        g.setColour (consoleFirstColour);
        g.drawText ("--> Resultat :", juce::Rectangle<float> (consoleX, y, consoleW, consoleRowH),
                    juce::Justification::centredLeft, false);
    }
}

void VorniqueAudioProcessorEditor::drawResultScreen (juce::Graphics& g)
{
    const auto st = talentChecker.state;

    if (st == TalentChecker::State::idle && talentChecker.message.isEmpty())
    {
        if (resultWaitImage.isValid())
            g.drawImage (resultWaitImage, resultScreenArea, juce::RectanglePlacement::stretchToFit);

        return;
    }

    if (resultNakedImage.isValid())
        g.drawImage (resultNakedImage, resultScreenArea, juce::RectanglePlacement::stretchToFit);

    const juce::String text = st == TalentChecker::State::analysing ? juce::String (analysingText)
                                                                    : talentChecker.message;
    if (text.isEmpty())
        return;

    const float height = st == TalentChecker::State::noSignal ? noSignalTextHeight : resultTextHeight;

    g.setFont (resultFont (customTypeface, height));
    g.setColour (resultTextColour);
    g.drawFittedText (text, resultTextArea, juce::Justification::centred, resultTextMaxLines, 0.0f);
}
