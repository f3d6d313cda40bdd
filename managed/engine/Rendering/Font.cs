using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A font asset (class ID 128): its material, fallback names and character table, glyph
    /// requests into a dynamic font's texture, and the callback the engine runs when it rebuilds
    /// that texture.
    public sealed class Font : Object
    {
        /// Told that the engine rebuilt a font's texture.
        public delegate void FontTextureRebuildCallback();

        private FontTextureRebuildCallback m_FontTextureRebuildCallback;

        /// A new, empty font.
        public Font()
        {
            Internal_CreateFont(this, null);
        }

        /// A new, empty font of that name.
        public Font(string name)
        {
            Internal_CreateFont(this, name);
        }

        /// Called after the engine rebuilt the font's texture.
        public event FontTextureRebuildCallback textureRebuildCallback
        {
            add
            {
                lock (this)
                {
                    m_FontTextureRebuildCallback =
                        (FontTextureRebuildCallback)Delegate.Combine(m_FontTextureRebuildCallback, value);
                }
            }
            remove
            {
                lock (this)
                {
                    m_FontTextureRebuildCallback =
                        (FontTextureRebuildCallback)Delegate.Remove(m_FontTextureRebuildCallback, value);
                }
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateFont(Font self, string name);

        /// The material the font's text is drawn with.
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// True when the font has a glyph for the character.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasCharacter(char c);

        /// The names of the system fonts the font falls back on.
        public extern string[] fontNames
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The font's table of characters.
        public extern CharacterInfo[] characterInfo
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Puts the glyphs of the characters at that size (0: the font's own) and style into a dynamic font's texture.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RequestCharactersInTexture(string characters, int size, FontStyle style);

        /// RequestCharactersInTexture in the normal style.
        public void RequestCharactersInTexture(string characters, int size)
        {
            RequestCharactersInTexture(characters, size, FontStyle.Normal);
        }

        /// RequestCharactersInTexture at the font's own size, normal style.
        public void RequestCharactersInTexture(string characters)
        {
            RequestCharactersInTexture(characters, 0, FontStyle.Normal);
        }

        // Called by the engine after it rebuilt the font's texture.
        private void InvokeFontTextureRebuildCallback_Internal()
        {
            if (m_FontTextureRebuildCallback != null)
                m_FontTextureRebuildCallback();
        }

        /// The glyph of the character at that size and style in the font's texture; false when it is not there.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetCharacterInfo(char ch, out CharacterInfo info, int size, FontStyle style);

        /// GetCharacterInfo in the normal style.
        public bool GetCharacterInfo(char ch, out CharacterInfo info, int size)
        {
            return GetCharacterInfo(ch, out info, size, FontStyle.Normal);
        }

        /// GetCharacterInfo at the font's own size, normal style.
        public bool GetCharacterInfo(char ch, out CharacterInfo info)
        {
            return GetCharacterInfo(ch, out info, 0, FontStyle.Normal);
        }
    }
}
