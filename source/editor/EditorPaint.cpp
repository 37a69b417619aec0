/*
 * Paints the editor's backdrop: the title bar, the standalone transport band, the toolbar, the
 * column dividers and headings of the display, the beat strips of the current and upcoming chords,
 * and the bottom strip. The band heights here must match the positions that resized() gives the
 * controls. drawBeatStrip shows a chord's beats as boxes grouped by bar. Boxes are filled up to
 * the beats already played, and each bar's downbeat is drawn taller.
 */
#include "TonvelEditor.h"

void TonvelEditor::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const juce::Colour dimText { 0xff555560 };

    const auto horizontalLine = [&] (int y)
    {
        g.setColour (lineColour);
        g.drawLine (0.0f, (float) y, (float) w, (float) y, 1.0f);
    };

    g.fillAll (juce::Colour (0xff0e0e0f));

    g.setColour (juce::Colour (0xff111113));
    g.fillRect (0, 0, w, 26);
    horizontalLine (26);

    g.setFont (monoFont (11.0f));
    g.setColour (accentColour);
    g.drawText ("TONVEL", juce::Rectangle<int> (12, 0, 200, 26), juce::Justification::centredLeft, true);
    g.setColour (dimText);
    g.drawText ("VST3 Teleprompter", juce::Rectangle<int> (0, 0, w - 12, 26), juce::Justification::centredRight, true);

    if (isStandalone)
    {
        g.setColour (juce::Colour (0xff111113));
        g.fillRect (0, 26, w, 48);
        horizontalLine (74);
    }

    // The same offsets from which resized() derives settingsTop.
    const auto toolbarTop = isStandalone ? 74 : 26;
    g.setColour (juce::Colour (0xff131315));
    g.fillRect (0, toolbarTop, w, 28);
    horizontalLine (toolbarTop + 28);

    g.setFont (monoFont (9.0f));
    g.setColour (dimText);
    g.drawText ("NOW PLAYING", juce::Rectangle<int> (14, displayTop() + 2, 120, 12), juce::Justification::centredLeft, true);

    const auto colW = w / (numNextShown + 1);
    g.setColour (lineColour);

    for (int i = 1; i <= numNextShown; ++i)
        g.drawLine ((float) (i * colW), (float) displayTop(), (float) (i * colW), (float) displayBottom(), 1.0f);

    // Recomputed on each paint: 56 pixels tall, starting 2 pixels above the strip's top.
    beatStripArea = { 0, beatStripTop() - 2, w, 56 };
    horizontalLine (beatStripArea.getY());

    // The current chord is drawn at full opacity. Width colW - 18 keeps its boxes inside the first
    // column.
    drawBeatStrip (g, 14, beatStripTop(), colW - 18, nowBeats, 1.0f);

    // Chords further ahead fade out.
    for (int i = 0; i < numNextShown; ++i)
        drawBeatStrip (g, (i + 1) * colW + 10, beatStripTop(), colW - 18, nextBeats[(size_t) i], juce::jmax (0.42f - 0.08f * (float) i, 0.15f));

    horizontalLine (displayBottom());

    g.setFont (monoFont (9.0f));
    g.setColour (dimText);
    g.drawText (processorRef.modulesEnabled.load() ? "MODULES" : "CHORD SEQUENCE",
                juce::Rectangle<int> (14, displayBottom() + 5, 200, 12),
                juce::Justification::centredLeft,
                true);

    g.setColour (juce::Colour (0xff0b0b0c));
    g.fillRect (0, h - 22, w, 22);
    horizontalLine (h - 22);
}

// Draws nothing when the strip has no beats or no boxes per bar. Boxes are 22 pixels wide at a
// 25-pixel pitch, with 8 extra pixels between bars.
void TonvelEditor::drawBeatStrip (juce::Graphics& g, int x, int y, int width, const BeatStripState& strip, float opacity) const
{
    if (strip.totalBeats <= 0 || strip.boxesPerBar <= 0)
        return;

    const auto filled = accentColour.withAlpha (opacity);
    const auto empty = fieldColour.withAlpha (opacity);
    const auto outline = lineColour.withAlpha (opacity);

    auto cur = x;
    auto drawn = 0;
    // The first group starts part-way through a bar, at this offset.
    auto offset = strip.firstBarOffset;

    const auto right = x + width;

    // A bar may start near the end; its boxes that would end past the width are left
    // out, or they would land in the next column.
    while (cur + 22 <= right)
    {
        // With 4 boxes per bar, offset 2 and 7 beats, the groups hold 2, then 4, then 1 box.
        const auto n = juce::jmin (strip.boxesPerBar - offset, strip.totalBeats - drawn);

        if (n <= 0)
            break;

        // The bar gap goes before every group except the first.
        if (drawn > 0)
            cur += 8;

        for (int j = 0; j < n; ++j)
        {
            // No later box fits either, and no later bar can start.
            if (cur + 22 > right)
                return;

            // A first bar that the chord enters part-way has no downbeat of its own.
            const auto accent = j == 0 && offset == 0;
            const auto box = accent ? juce::Rectangle<float> ((float) cur, (float) y, 22.0f, 36.0f)
                                    : juce::Rectangle<float> ((float) cur, (float) (y + 8), 22.0f, 28.0f);

            // drawn + j counts beats from the strip's start, so filledBeats 3 fills the first
            // three boxes across bar boundaries.
            if (drawn + j < strip.filledBeats)
            {
                g.setColour (filled);
                g.fillRoundedRectangle (box, 2.0f);
            }
            else
            {
                g.setColour (empty);
                g.fillRoundedRectangle (box, 2.0f);
                g.setColour (outline);
                g.drawRoundedRectangle (box, 2.0f, 1.0f);
            }

            cur += 25;
        }

        drawn += n;
        offset = 0;

        // Stops after the last beat even when room is left.
        if (drawn >= strip.totalBeats)
            break;
    }
}
