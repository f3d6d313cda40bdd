using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    // The text label: display text (masks, wrapping, scale to fit), its flags, and the effect copies.
    public class LabelTests
    {
        [Test]
        public void MaskingAndItsFlags()
        {
            UITextFont font = TextFixtures.Font();
            UITextLabel label = TextFixtures.Label(font, "abc");
            label.Masked = true;
            Check.True(label.maxLines == 1 && !label.parseMarkup, "masking forces one line, markup off");
            Check.Equal("***", label.DisplayText, "three masks");
            label.RevealLastChar = true;
            Check.Equal("**c", label.DisplayText, "two masks and the last character");
            label.Text = "";
            Check.Equal("", label.DisplayText, "masking nothing shows nothing");
            label.ParseMarkup = true;
            Check.False(label.Masked, "markup lifts the mask");
            label.Masked = true;
            label.IsMultiLine = true;
            Check.False(label.Masked, "several lines lift it");
            label.Masked = true;
            label.MaxLines = 3;
            Check.True(label.Masked, "a change to 3 keeps it");
            label.MaxLines = 1;
            Check.False(label.Masked, "a change to 1 lifts it");

            label.Text = "A\nB\nA";
            label.MaxLines = 2;
            Check.Equal("A\nB", label.DisplayText, "two lines kept without a wrap width");
            label.MaxLines = 0;
            label.WrapWidth = 200;
            Check.True(label.LocalExtent().x >= 10f, "a wrap width of 200 at scale 20 is 10 wide at least");
            TextFixtures.Clean(label, font);
        }

        [Test]
        public void ScaleToFitShrinksToTheWrapWidth()
        {
            UITextFont font = TextFixtures.Font();
            // One glyph of 300 px with the spacing: 15 units at size 20.
            TextFixtures.Glyph(font.glyphTable, 'W', 0, 0, 8, 12, 299);
            UITextLabel label = TextFixtures.Label(font, "W");
            label.WrapWidth = 200;
            label.ScaleToFit = true;
            label.RebuildDisplayText();
            Vector3 s = label.GetCachedTransform().localScale;
            Check.Near(20f * 10f / 15f, s.x, 1e-4f, "x");
            Check.Near(20f * 10f / 15f, s.y, 1e-4f, "y");
            label.Text = "AA";
            label.RebuildDisplayText();
            Check.True(label.GetCachedTransform().localScale == new Vector3(20f, 20f, 1f), "a narrow text keeps the font size");
            TextFixtures.Clean(label, font);
        }

        [Test]
        public void ShadowAndOutlineCopiesComeFirst()
        {
            UITextFont font = TextFixtures.Font();
            UITextLabel label = TextFixtures.Label(font, "A");
            label.Effect = LabelEffect.Shadow;
            UIList<Color32> col;
            UIList<Vector3> p = TextFixtures.Fill(label, out col);
            Check.Equal(8, p.count, "one copy");
            Check.Near(p[4].x + 0.05f, p[0].x, 1e-6f, "moved right by one pixel of 20");
            Check.Near(p[4].y - 0.05f, p[0].y, 1e-6f, "and down");
            Check.Equal("0 0 0 255", TextFixtures.Rgba(col[0]), "the copy black");
            Check.Equal("255 255 255 255", TextFixtures.Rgba(col[7]), "the text last, in its colour");

            label.Effect = LabelEffect.Outline;
            p = TextFixtures.Fill(label, out col);
            Check.Equal(20, p.count, "four copies and the text");
            Check.Equal("255 255 255 255", TextFixtures.Rgba(col[16]), "the text last");
            Check.Equal("0 0 0 255", TextFixtures.Rgba(col[12]), "the fourth copy before it");
            Check.Near(p[16].x - 0.05f, p[4].x, 1e-6f, "the second copy to the left");
            Check.Near(p[16].y + 0.05f, p[4].y, 1e-6f, "and up");

            label.Effect = LabelEffect.None;
            label.NeedsRebuild = false;
            label.EffectColor = Color.red;
            Check.False(label.NeedsRebuild, "an effect colour without an effect rebuilds nothing");
            TextFixtures.Clean(label, font);
        }

        [Test]
        public void SnappingAtNativeSize()
        {
            UITextFont font = TextFixtures.Font();
            UITextLabel label = TextFixtures.Label(font, "AAA");
            label.GetCachedTransform().localScale = new Vector3(7f, 3f, 1f);
            label.GetCachedTransform().localPosition = new Vector3(3.3f, 4.6f, 0f);
            label.SnapToPixels();
            Check.True(label.GetCachedTransform().localScale == new Vector3(20f, 20f, 1f), "the font size");
            Check.True(label.GetCachedTransform().localPosition == new Vector3(3f, 4f, 0f), "quarter pixels up, then whole pixels down: " + label.GetCachedTransform().localPosition);
            TextFixtures.Clean(label, font);
        }
    }
}
