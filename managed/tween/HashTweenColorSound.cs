using QuarnEngine;

// Target generators and appliers of the colour, audio and one-shot sound kinds.
public partial class HashTween
{
    const string AudioSourceError = "An audio tween needs an audio source.";
    const string AudioClipError = "A one-shot sound tween needs an audio clip.";

    // The colour kind's target, the first the object has: a GUI texture, a GUI text (its
    // material's colour), a renderer (one row per material) or a light; with none, one transparent
    // black row that nothing shows.
    void PrepareColor()
    {
        GUITexture picture = guiTexture;
        GUIText label = guiText;
        Renderer drawn = renderer;
        Light lamp = light;
        if (picture)
        {
            colorTable = new Color[1, 3];
            colorTable[0, 0] = picture.color;
        }
        else if (label)
        {
            colorTable = new Color[1, 3];
            colorTable[0, 0] = label.material.color;
        }
        else if (drawn)
        {
            Material[] materials = drawn.materials;
            colorTable = new Color[materials.Length, 3];
            for (int i = 0; i < materials.Length; ++i)
                colorTable[i, 0] = materials[i].GetColor(colorProperty.ToString());
        }
        else
        {
            colorTable = new Color[1, 3];
            if (lamp)
                colorTable[0, 0] = lamp.color;
        }
        int rows = colorTable.GetLength(0);
        for (int i = 0; i < rows; ++i)
        {
            Color end = ColorOf(args, colorTable[i, 0]);
            if (args.Contains(TweenKeys.amount)) end.a = (float)args[TweenKeys.amount];
            else if (args.Contains(TweenKeys.alpha)) end.a = (float)args[TweenKeys.alpha];
            colorTable[i, 1] = end;
        }
    }

    void StepColor()
    {
        int rows = colorTable.GetLength(0);
        for (int i = 0; i < rows; ++i)
        {
            Color s = colorTable[i, 0], e = colorTable[i, 1];
            colorTable[i, 2] = new Color(easeFunction(s.r, e.r, fraction), easeFunction(s.g, e.g, fraction),
                                         easeFunction(s.b, e.b, fraction), easeFunction(s.a, e.a, fraction));
        }
        WriteColors(2);
        if (fraction == 1f)
            WriteColors(1);
    }

    void WriteColors(int column)
    {
        GUITexture picture = guiTexture;
        if (picture)
        {
            picture.color = colorTable[0, column];
            return;
        }
        GUIText label = guiText;
        if (label)
        {
            label.material.color = colorTable[0, column];
            return;
        }
        Renderer drawn = renderer;
        if (drawn)
        {
            string property = colorProperty.ToString();
            int rows = colorTable.GetLength(0);
            for (int i = 0; i < rows; ++i)
                drawn.materials[i].SetColor(property, colorTable[i, column]);
            return;
        }
        Light lamp = light;
        if (lamp)
            lamp.color = colorTable[0, column];
    }

    // The colour key's colour, else the given colour with the r, g, b and a keys' channels.
    static Color ColorOf(System.Collections.Hashtable table, Color color)
    {
        if (table.Contains(TweenKeys.color))
            return (Color)table[TweenKeys.color];
        if (table.Contains(TweenKeys.r)) color.r = (float)table[TweenKeys.r];
        if (table.Contains(TweenKeys.g)) color.g = (float)table[TweenKeys.g];
        if (table.Contains(TweenKeys.b)) color.b = (float)table[TweenKeys.b];
        if (table.Contains(TweenKeys.a)) color.a = (float)table[TweenKeys.a];
        return color;
    }

    // The audio source named by the table, else the object's own.
    AudioSource SourceOf(System.Collections.Hashtable table)
    {
        if (table.Contains(TweenKeys.audioSource))
            return (AudioSource)table[TweenKeys.audioSource];
        return audio;
    }

    void PrepareAudio()
    {
        pairValues = new Vector2[3];
        audioSource = SourceOf(args);
        if (!audioSource)
        {
            Debug.LogError(AudioSourceError);
            Discard();
            return;
        }
        pairValues[0] = pairValues[1] = new Vector2(audioSource.volume, audioSource.pitch);
        if (args.Contains(TweenKeys.volume)) pairValues[1].x = (float)args[TweenKeys.volume];
        if (args.Contains(TweenKeys.pitch)) pairValues[1].y = (float)args[TweenKeys.pitch];
    }

    void StepAudio()
    {
        Vector2 s = pairValues[0], e = pairValues[1];
        pairValues[2] = new Vector2(easeFunction(s.x, e.x, fraction), easeFunction(s.y, e.y, fraction));
        Vector2 written = fraction == 1f ? e : pairValues[2];
        audioSource.volume = written.x;
        audioSource.pitch = written.y;
    }

    // The clip plays when the run begins; the tween lasts as long as the clip at its pitch. Without
    // a clip there is nothing to play and no length: the tween is discarded before a source is
    // added for it.
    void PrepareOneShotSound()
    {
        AudioClip clip = args[TweenKeys.audioClip] as AudioClip;
        if (clip == null)
        {
            Debug.LogError(AudioClipError);
            Discard();
            return;
        }
        audioSource = SourceOf(args);
        if (!audioSource)
        {
            audioSource = gameObject.AddComponent<AudioSource>();
            audioSource.playOnAwake = false;
        }
        audioSource.clip = clip;
        if (args.Contains(TweenKeys.pitch)) audioSource.pitch = (float)args[TweenKeys.pitch];
        if (args.Contains(TweenKeys.volume)) audioSource.volume = (float)args[TweenKeys.volume];
        duration = audioSource.clip.length / audioSource.pitch;
    }

    void StepOneShotSound()
    {
    }
}
