using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A font asset (class ID 128): its material, fallback names and character table, glyph
    /// requests into a dynamic font's texture, and the callback the engine runs when it rebuilds
    /// that texture.
    public sealed class Font : Object
    {
        public delegate void FontTextureRebuildCallback();

        private FontTextureRebuildCallback m_FontTextureRebuildCallback;

        public Font()
        {
            Internal_CreateFont(this, null);
        }

        public Font(string name)
        {
            Internal_CreateFont(this, name);
        }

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

        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasCharacter(char c);

        public extern string[] fontNames
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern CharacterInfo[] characterInfo
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RequestCharactersInTexture(string characters, int size, FontStyle style);

        public void RequestCharactersInTexture(string characters, int size)
        {
            RequestCharactersInTexture(characters, size, FontStyle.Normal);
        }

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

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetCharacterInfo(char ch, out CharacterInfo info, int size, FontStyle style);

        public bool GetCharacterInfo(char ch, out CharacterInfo info, int size)
        {
            return GetCharacterInfo(ch, out info, size, FontStyle.Normal);
        }

        public bool GetCharacterInfo(char ch, out CharacterInfo info)
        {
            return GetCharacterInfo(ch, out info, 0, FontStyle.Normal);
        }
    }
}
