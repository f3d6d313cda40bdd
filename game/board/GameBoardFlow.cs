using System.Collections;
using QuarnEngine;

// What happens between two swipes: the board's per-frame step, the routines that animate slides,
// merges and new tiles, and the game-over sequence with its bonus of three times each tile.
public partial class GameBoard : MonoBehaviour
{
    const HashTween.EaseType Ease = HashTween.EaseType.SineInOut;
    const HashTween.EaseType LandingEase = HashTween.EaseType.BounceOut;

    // Set when the game-over sequence has started: two merges making 2048 in one move start it
    // once, so the bonus is added once.
    bool gameOverStarted;

    void Update()
    {
        Step();
    }

    // The board step: a pending swipe becomes a move when the board is idle and the move changes
    // something. The pending direction is copied every playing frame, busy or not.
    public void Step()
    {
        if (GameGlobals.state != GameGlobals.StatePlaying)
            return;
        SwipeInput swipe = SwipeInput.instance;
        if (swipe == null)
            return;
        currentDirection = swipe.direction;
        if (busy || currentDirection == SwipeInput.NoDirection || !CanMove(currentDirection))
            return;
        busy = true;
        GameSwitches.LogTime("move");
        Move();
        PlaySound(SoundManager.instance != null ? SoundManager.instance.move : null);
        swipe.direction = SwipeInput.NoDirection;
        SwipeInput.tracking = false;
        StartCoroutine(AfterMoveRoutine());
    }

    static void PlaySound(AudioClip clip)
    {
        if (SoundManager.instance != null && clip != null)
            SoundManager.instance.PlaySound(clip);
    }


    public IEnumerator AfterMoveRoutine()
    {
        int moved = currentDirection;
        yield return new WaitForSeconds(0.3f);
        Spawn(1);
        GameSwitches.LogTime("spawn");
        GameSwitches.LogMove(this, moved);
    }

    GameObject MakeTile(int value)
    {
        int level = 0;
        for (int v = value; v > 1; v >>= 1)
            level++;
        GameObject tile = (GameObject)Object.Instantiate(tilePrefabs[level - 1]);
        tile.transform.parent = transform;
        return tile;
    }

    public IEnumerator TileAppearRoutine(int x, int y, int value)
    {
        float s = Layout.unitsPerPixel;
        values[x, y] = value;
        GameObject tile = MakeTile(value);
        Vector3 cell = CellPosition(x, y);
        tile.transform.localScale = Vector3.zero;
        tile.transform.localPosition = cell + new Vector3(0f, 60f * s, 0f);
        HashTween.SnapshotTweenB(tile, HashTween.Hash("x", 1f, "y", 1f, "time", 0.2f, "easetype", LandingEase));
        HashTween.SnapshotTweenA(tile, HashTween.Hash("y", cell.y, "time", 0.6f, "delay", 0.1f, "easetype", LandingEase,
                                                      "islocal", true));
        tiles[x, y] = tile;
        yield return null;
        yield return new WaitForSeconds(0.1f);
        PlaySound(AppearSound());
        if (spawnEffectPrefab != null && tile != null)
        {
            GameObject effect = (GameObject)Object.Instantiate(spawnEffectPrefab);
            effect.transform.position = tile.transform.position + new Vector3(0f, -10f * s, -2f);
        }
        // The start's two tiles land in the same frame: the board unlocks (and says so) once.
        bool wasBusy = busy;
        busy = false;
        if (wasBusy)
            GameSwitches.LogTime("unlock");
        yield return new WaitForSeconds(2f);
        if (CountEmpty() == 0 && GameGlobals.state == GameGlobals.StatePlaying)
        {
            bool up = CanMove(0), down = CanMove(2), left = CanMove(3), right = CanMove(1);
            if (!up && !down && !left && !right)
            {
                GameGlobals.state = GameGlobals.StateGameOver;
                StartGameOver();
            }
        }
    }

    public IEnumerator SlideRoutine(GameObject tile, int x, int y)
    {
        Vector3 cell = CellPosition(x, y);
        HashTween.SnapshotTweenA(tile, HashTween.Hash("x", cell.x, "y", cell.y, "time", 0.2f, "easetype", Ease, "islocal", true));
        yield return null;
    }

    public IEnumerator MergeSlideRoutine(GameObject tile, int x, int y)
    {
        Vector3 cell = CellPosition(x, y);
        HashTween.SnapshotTweenA(tile, HashTween.Hash("x", cell.x, "y", cell.y, "z", cell.z + 0.5f, "time", 0.2f, "easetype", Ease,
                                                      "islocal", true));
        yield return new WaitForSeconds(0.2f);
        Object.Destroy(tile);
    }

    public IEnumerator MergeScoreRoutine(int x, int y, int value)
    {
        values[x, y] = value;
        GameGlobals.score += value;
        yield return new WaitForSeconds(0.2f);
        TileFlip flip = FlipOf(tiles[x, y]);
        if (flip != null)
            flip.FlipOut();
        yield return new WaitForSeconds(0.09f);
        if (tiles[x, y] != null)
            Object.Destroy(tiles[x, y]);
        tiles[x, y] = null;
        StartCoroutine(MergedTileRoutine(x, y, value));
        yield return null;
    }

    static TileFlip FlipOf(GameObject tile)
    {
        return tile != null ? tile.GetComponent<TileFlip>() : null;
    }

    public IEnumerator MergedTileRoutine(int x, int y, int value)
    {
        values[x, y] = value;
        GameObject tile = MakeTile(value);
        tile.transform.localScale = Vector3.one;
        tile.transform.localPosition = CellPosition(x, y);
        tile.transform.eulerAngles = new Vector3(tile.transform.eulerAngles.x, 90f, 0f);
        tiles[x, y] = tile;
        yield return null;
        TileFlip flip = FlipOf(tile);
        if (flip != null)
            flip.FlipIn();
        GameSwitches.LogTime("flipin " + x + "," + y + "," + value);
        PlaySound(SoundManager.instance != null ? SoundManager.instance.merge : null);
        if (values[x, y] != 2048)
            yield break;
        GameGlobals.state = GameGlobals.StateGameOver;
        yield return new WaitForSeconds(0.5f);
        GameSwitches.LogTime("win");
        PlaySound(SoundManager.instance != null ? SoundManager.instance.win : null);
        StartGameOver();
    }

    void StartGameOver()
    {
        if (gameOverStarted)
            return;
        gameOverStarted = true;
        GameSwitches.LogTime("gameover");
        StartCoroutine(GameOverRoutine());
    }

    public IEnumerator GameOverRoutine()
    {
        PlaySound(SoundManager.instance != null ? SoundManager.instance.click : null);
        if (cover != null)
        {
            // The cover lies flat (no height) on the view's bottom edge until now: it rises by half
            // the view's height as it grows to its full height over the same second, so its top edge
            // crosses the whole view and the cover ends over all of it, the board included. A
            // winning tile stays in front of it.
            HashTween.TweenMoveAdd(cover, HashTween.Hash("y", Layout.viewHalfHeight, "time", 1f, "easetype", Ease));
            HashTween.SnapshotTweenB(cover, HashTween.Hash("x", cover.transform.localScale.x, "y", 1f, "time", 1f, "easetype", Ease));
            LiftWinningTiles(cover.transform.position.z);
        }
        yield return new WaitForSeconds(0.5f);
        for (int x = 0; x < 4; x++)
            for (int y = 0; y < 4; y++)
                if (values[x, y] != -1 && tiles[x, y] != null)
                {
                    StartCoroutine(BonusRoutine(x, y));
                    GameGlobals.score += 3 * values[x, y];
                }
        GameSwitches.LogFinal(this);
        yield return new WaitForSeconds(1.2f);
        HashTween.SnapshotTweenB(gameObject, HashTween.Hash("x", 0.7f, "y", 0.7f, "time", 0.5f, "easetype", Ease));
        GameSwitches.LogTime("panel");
        if (PauseMenu.instance != null)
            PauseMenu.instance.ShowGameOver();
        if (GameOverPanel.instance != null)
        {
            GameOverPanel.instance.UpdateBest();
            GameSwitches.LogPanel(GameOverPanel.instance);
        }
    }

    // Brings every 2048 tile in front of the given depth (the cover's), so the cover dims the rest
    // of the board but not the tile that won the game.
    void LiftWinningTiles(float coverZ)
    {
        for (int x = 0; x < 4; x++)
            for (int y = 0; y < 4; y++)
                if (values[x, y] == 2048 && tiles[x, y] != null)
                {
                    Vector3 p = tiles[x, y].transform.position;
                    tiles[x, y].transform.position = new Vector3(p.x, p.y, coverZ - 0.5f);
                }
    }

    // The sound manager's spare slots: the first holds the landing sound, the second the bonus.
    static AudioClip AppearSound()
    {
        return SoundManager.instance != null ? SoundManager.instance.spare1 : null;
    }

    static AudioClip[] BonusSounds()
    {
        SoundManager sounds = SoundManager.instance;
        return sounds != null && sounds.spare2 != null ? new[] { sounds.spare2 } : new AudioClip[0];
    }

    public IEnumerator BonusRoutine(int x, int y)
    {
        float s = Layout.unitsPerPixel;
        yield return new WaitForSeconds(x * 0.2f + y * 0.05f);
        GameObject tile = tiles[x, y];
        if (tile == null)
            yield break;
        TileFlip flip = FlipOf(tile);
        if (flip != null)
            flip.FlipOut();
        AudioClip[] bonusSounds = BonusSounds();
        if (bonusSounds.Length > 0)
            PlaySound(bonusSounds[QuarnEngine.Random.Range(0, bonusSounds.Length)]);
        yield return new WaitForSeconds(0.09f);
        if (tile == null)
            yield break;
        if (bonusEffectPrefab != null)
        {
            GameObject effect = (GameObject)Object.Instantiate(bonusEffectPrefab);
            effect.transform.position = tile.transform.position + new Vector3(-10f * s, 50f * s, -0.1f);
            FloatingNumber number = effect.GetComponent<FloatingNumber>();
            if (number != null)
                number.Show(3 * values[x, y]);
        }
        if (flip != null)
            flip.FlipIn();
    }
}
