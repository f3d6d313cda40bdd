using QuarnEngine;

// The keyboard of a desktop: the arrow keys and W A S D are swipes, Escape or P the pause button,
// Enter or Space the main button of the screen shown. Each key only stands in for what a finger
// does (a swipe's direction, a button's press), so the game's rules stay those of the touch screen.
public static class KeyControls
{
    // The direction pressed this frame, numbered as the swipe's (0 up, 1 right, 2 down, 3 left),
    // or none (SwipeInput.NoDirection).
    public static int Direction()
    {
        if (Input.GetKeyDown(KeyCode.UpArrow) || Input.GetKeyDown(KeyCode.W))
            return 0;
        if (Input.GetKeyDown(KeyCode.RightArrow) || Input.GetKeyDown(KeyCode.D))
            return 1;
        if (Input.GetKeyDown(KeyCode.DownArrow) || Input.GetKeyDown(KeyCode.S))
            return 2;
        if (Input.GetKeyDown(KeyCode.LeftArrow) || Input.GetKeyDown(KeyCode.A))
            return 3;
        return SwipeInput.NoDirection;
    }

    // A direction key counts while the game is played (state 2) and the board is not locked: a
    // finger lifts, a key has no lift, so a key kept pending would move the board later unasked.
    public static bool BoardTakesKey()
    {
        return GameGlobals.state == GameGlobals.StatePlaying && (GameBoard.instance == null || !GameBoard.instance.busy);
    }

    public static bool PausePressed()
    {
        return Input.GetKeyDown(KeyCode.Escape) || Input.GetKeyDown(KeyCode.P);
    }

    public static bool MainButtonPressed()
    {
        return Input.GetKeyDown(KeyCode.Return) || Input.GetKeyDown(KeyCode.KeypadEnter) || Input.GetKeyDown(KeyCode.Space);
    }

    // Presses the shown button of that name as a tap would; false when there is none to press.
    public static bool Press(string buttonName)
    {
        GameObject button = GameObject.Find(buttonName);
        TapButton tap = button != null ? button.GetComponent<TapButton>() : null;
        return tap != null && tap.Press();
    }
}
