namespace QuarnEngine
{
    /// The engine's key codes, 0 to 569: one space for keys, mouse buttons (323 + b) and joystick
    /// buttons (330 + 20 * joystick + button; joystick 0 stands for any). 0 is no key; characters keep
    /// their ASCII codes, letters their lower-case ones.
    public enum KeyCode
    {
        /// No key.
        None = 0,
        /// The backspace key.
        Backspace = 8,
        /// The tab key.
        Tab = 9,
        /// The clear key.
        Clear = 12,
        /// The return (enter) key of the main keyboard.
        Return = 13,
        /// The pause key.
        Pause = 19,
        /// The escape key.
        Escape = 27,
        /// The space bar.
        Space = 32,
        /// The '!' key.
        Exclaim = 33,
        /// The '"' key.
        DoubleQuote = 34,
        /// The '#' key.
        Hash = 35,
        /// The '$' key.
        Dollar = 36,
        /// The '&amp;' key.
        Ampersand = 38,
        /// The quote (') key.
        Quote = 39,
        /// The '(' key.
        LeftParen = 40,
        /// The ')' key.
        RightParen = 41,
        /// The '*' key.
        Asterisk = 42,
        /// The '+' key.
        Plus = 43,
        /// The ',' key.
        Comma = 44,
        /// The '-' key.
        Minus = 45,
        /// The '.' key.
        Period = 46,
        /// The '/' key.
        Slash = 47,
        /// The 0 key of the main keyboard's top row.
        Alpha0 = 48,
        /// The 1 key of the main keyboard's top row.
        Alpha1 = 49,
        /// The 2 key of the main keyboard's top row.
        Alpha2 = 50,
        /// The 3 key of the main keyboard's top row.
        Alpha3 = 51,
        /// The 4 key of the main keyboard's top row.
        Alpha4 = 52,
        /// The 5 key of the main keyboard's top row.
        Alpha5 = 53,
        /// The 6 key of the main keyboard's top row.
        Alpha6 = 54,
        /// The 7 key of the main keyboard's top row.
        Alpha7 = 55,
        /// The 8 key of the main keyboard's top row.
        Alpha8 = 56,
        /// The 9 key of the main keyboard's top row.
        Alpha9 = 57,
        /// The ':' key.
        Colon = 58,
        /// The ';' key.
        Semicolon = 59,
        /// The '&lt;' key.
        Less = 60,
        /// The '=' key.
        Equals = 61,
        /// The '&gt;' key.
        Greater = 62,
        /// The '?' key.
        Question = 63,
        /// The '@' key.
        At = 64,
        /// The '[' key.
        LeftBracket = 91,
        /// The backslash key.
        Backslash = 92,
        /// The ']' key.
        RightBracket = 93,
        /// The '^' key.
        Caret = 94,
        /// The '_' key.
        Underscore = 95,
        /// The back quote (`) key.
        BackQuote = 96,
        /// The A key.
        A = 97,
        /// The B key.
        B = 98,
        /// The C key.
        C = 99,
        /// The D key.
        D = 100,
        /// The E key.
        E = 101,
        /// The F key.
        F = 102,
        /// The G key.
        G = 103,
        /// The H key.
        H = 104,
        /// The I key.
        I = 105,
        /// The J key.
        J = 106,
        /// The K key.
        K = 107,
        /// The L key.
        L = 108,
        /// The M key.
        M = 109,
        /// The N key.
        N = 110,
        /// The O key.
        O = 111,
        /// The P key.
        P = 112,
        /// The Q key.
        Q = 113,
        /// The R key.
        R = 114,
        /// The S key.
        S = 115,
        /// The T key.
        T = 116,
        /// The U key.
        U = 117,
        /// The V key.
        V = 118,
        /// The W key.
        W = 119,
        /// The X key.
        X = 120,
        /// The Y key.
        Y = 121,
        /// The Z key.
        Z = 122,
        /// The forward delete key.
        Delete = 127,
        /// The keypad's 0 key.
        Keypad0 = 256,
        /// The keypad's 1 key.
        Keypad1 = 257,
        /// The keypad's 2 key.
        Keypad2 = 258,
        /// The keypad's 3 key.
        Keypad3 = 259,
        /// The keypad's 4 key.
        Keypad4 = 260,
        /// The keypad's 5 key.
        Keypad5 = 261,
        /// The keypad's 6 key.
        Keypad6 = 262,
        /// The keypad's 7 key.
        Keypad7 = 263,
        /// The keypad's 8 key.
        Keypad8 = 264,
        /// The keypad's 9 key.
        Keypad9 = 265,
        /// The keypad's '.' key.
        KeypadPeriod = 266,
        /// The keypad's '/' key.
        KeypadDivide = 267,
        /// The keypad's '*' key.
        KeypadMultiply = 268,
        /// The keypad's '-' key.
        KeypadMinus = 269,
        /// The keypad's '+' key.
        KeypadPlus = 270,
        /// The keypad's enter key.
        KeypadEnter = 271,
        /// The keypad's '=' key.
        KeypadEquals = 272,
        /// The up arrow key.
        UpArrow = 273,
        /// The down arrow key.
        DownArrow = 274,
        /// The right arrow key.
        RightArrow = 275,
        /// The left arrow key.
        LeftArrow = 276,
        /// The insert key.
        Insert = 277,
        /// The home key.
        Home = 278,
        /// The end key.
        End = 279,
        /// The page up key.
        PageUp = 280,
        /// The page down key.
        PageDown = 281,
        /// The function key F1.
        F1 = 282,
        /// The function key F2.
        F2 = 283,
        /// The function key F3.
        F3 = 284,
        /// The function key F4.
        F4 = 285,
        /// The function key F5.
        F5 = 286,
        /// The function key F6.
        F6 = 287,
        /// The function key F7.
        F7 = 288,
        /// The function key F8.
        F8 = 289,
        /// The function key F9.
        F9 = 290,
        /// The function key F10.
        F10 = 291,
        /// The function key F11.
        F11 = 292,
        /// The function key F12.
        F12 = 293,
        /// The function key F13.
        F13 = 294,
        /// The function key F14.
        F14 = 295,
        /// The function key F15.
        F15 = 296,
        /// The num lock key.
        Numlock = 300,
        /// The caps lock key.
        CapsLock = 301,
        /// The scroll lock key.
        ScrollLock = 302,
        /// The right shift key.
        RightShift = 303,
        /// The left shift key.
        LeftShift = 304,
        /// The right control key.
        RightControl = 305,
        /// The left control key.
        LeftControl = 306,
        /// The right alt key.
        RightAlt = 307,
        /// The left alt key.
        LeftAlt = 308,
        /// The right command key.
        RightCommand = 309,
        /// The left command key.
        LeftCommand = 310,
        /// The left super (system) key.
        LeftSuper = 311,
        /// The right super (system) key.
        RightSuper = 312,
        /// The alt gr key.
        AltGr = 313,
        /// The compose key.
        Compose = 314,
        /// The help key.
        Help = 315,
        /// The print screen key.
        Print = 316,
        /// The system request key.
        SysReq = 317,
        /// The break key.
        Break = 318,
        /// The menu key.
        Menu = 319,
        /// The power key.
        Power = 320,
        /// The euro key.
        Euro = 321,
        /// The undo key.
        Undo = 322,
        /// Mouse button 0.
        Mouse0 = 323,
        /// Mouse button 1.
        Mouse1 = 324,
        /// Mouse button 2.
        Mouse2 = 325,
        /// Mouse button 3.
        Mouse3 = 326,
        /// Mouse button 4.
        Mouse4 = 327,
        /// Mouse button 5.
        Mouse5 = 328,
        /// Mouse button 6.
        Mouse6 = 329,
        /// Button 0 of any joystick.
        JoystickButton0 = 330,
        /// Button 1 of any joystick.
        JoystickButton1 = 331,
        /// Button 2 of any joystick.
        JoystickButton2 = 332,
        /// Button 3 of any joystick.
        JoystickButton3 = 333,
        /// Button 4 of any joystick.
        JoystickButton4 = 334,
        /// Button 5 of any joystick.
        JoystickButton5 = 335,
        /// Button 6 of any joystick.
        JoystickButton6 = 336,
        /// Button 7 of any joystick.
        JoystickButton7 = 337,
        /// Button 8 of any joystick.
        JoystickButton8 = 338,
        /// Button 9 of any joystick.
        JoystickButton9 = 339,
        /// Button 10 of any joystick.
        JoystickButton10 = 340,
        /// Button 11 of any joystick.
        JoystickButton11 = 341,
        /// Button 12 of any joystick.
        JoystickButton12 = 342,
        /// Button 13 of any joystick.
        JoystickButton13 = 343,
        /// Button 14 of any joystick.
        JoystickButton14 = 344,
        /// Button 15 of any joystick.
        JoystickButton15 = 345,
        /// Button 16 of any joystick.
        JoystickButton16 = 346,
        /// Button 17 of any joystick.
        JoystickButton17 = 347,
        /// Button 18 of any joystick.
        JoystickButton18 = 348,
        /// Button 19 of any joystick.
        JoystickButton19 = 349,
        /// Button 0 of joystick 1.
        Joystick1Button0 = 350,
        /// Button 1 of joystick 1.
        Joystick1Button1 = 351,
        /// Button 2 of joystick 1.
        Joystick1Button2 = 352,
        /// Button 3 of joystick 1.
        Joystick1Button3 = 353,
        /// Button 4 of joystick 1.
        Joystick1Button4 = 354,
        /// Button 5 of joystick 1.
        Joystick1Button5 = 355,
        /// Button 6 of joystick 1.
        Joystick1Button6 = 356,
        /// Button 7 of joystick 1.
        Joystick1Button7 = 357,
        /// Button 8 of joystick 1.
        Joystick1Button8 = 358,
        /// Button 9 of joystick 1.
        Joystick1Button9 = 359,
        /// Button 10 of joystick 1.
        Joystick1Button10 = 360,
        /// Button 11 of joystick 1.
        Joystick1Button11 = 361,
        /// Button 12 of joystick 1.
        Joystick1Button12 = 362,
        /// Button 13 of joystick 1.
        Joystick1Button13 = 363,
        /// Button 14 of joystick 1.
        Joystick1Button14 = 364,
        /// Button 15 of joystick 1.
        Joystick1Button15 = 365,
        /// Button 16 of joystick 1.
        Joystick1Button16 = 366,
        /// Button 17 of joystick 1.
        Joystick1Button17 = 367,
        /// Button 18 of joystick 1.
        Joystick1Button18 = 368,
        /// Button 19 of joystick 1.
        Joystick1Button19 = 369,
        /// Button 0 of joystick 2.
        Joystick2Button0 = 370,
        /// Button 1 of joystick 2.
        Joystick2Button1 = 371,
        /// Button 2 of joystick 2.
        Joystick2Button2 = 372,
        /// Button 3 of joystick 2.
        Joystick2Button3 = 373,
        /// Button 4 of joystick 2.
        Joystick2Button4 = 374,
        /// Button 5 of joystick 2.
        Joystick2Button5 = 375,
        /// Button 6 of joystick 2.
        Joystick2Button6 = 376,
        /// Button 7 of joystick 2.
        Joystick2Button7 = 377,
        /// Button 8 of joystick 2.
        Joystick2Button8 = 378,
        /// Button 9 of joystick 2.
        Joystick2Button9 = 379,
        /// Button 10 of joystick 2.
        Joystick2Button10 = 380,
        /// Button 11 of joystick 2.
        Joystick2Button11 = 381,
        /// Button 12 of joystick 2.
        Joystick2Button12 = 382,
        /// Button 13 of joystick 2.
        Joystick2Button13 = 383,
        /// Button 14 of joystick 2.
        Joystick2Button14 = 384,
        /// Button 15 of joystick 2.
        Joystick2Button15 = 385,
        /// Button 16 of joystick 2.
        Joystick2Button16 = 386,
        /// Button 17 of joystick 2.
        Joystick2Button17 = 387,
        /// Button 18 of joystick 2.
        Joystick2Button18 = 388,
        /// Button 19 of joystick 2.
        Joystick2Button19 = 389,
        /// Button 0 of joystick 3.
        Joystick3Button0 = 390,
        /// Button 1 of joystick 3.
        Joystick3Button1 = 391,
        /// Button 2 of joystick 3.
        Joystick3Button2 = 392,
        /// Button 3 of joystick 3.
        Joystick3Button3 = 393,
        /// Button 4 of joystick 3.
        Joystick3Button4 = 394,
        /// Button 5 of joystick 3.
        Joystick3Button5 = 395,
        /// Button 6 of joystick 3.
        Joystick3Button6 = 396,
        /// Button 7 of joystick 3.
        Joystick3Button7 = 397,
        /// Button 8 of joystick 3.
        Joystick3Button8 = 398,
        /// Button 9 of joystick 3.
        Joystick3Button9 = 399,
        /// Button 10 of joystick 3.
        Joystick3Button10 = 400,
        /// Button 11 of joystick 3.
        Joystick3Button11 = 401,
        /// Button 12 of joystick 3.
        Joystick3Button12 = 402,
        /// Button 13 of joystick 3.
        Joystick3Button13 = 403,
        /// Button 14 of joystick 3.
        Joystick3Button14 = 404,
        /// Button 15 of joystick 3.
        Joystick3Button15 = 405,
        /// Button 16 of joystick 3.
        Joystick3Button16 = 406,
        /// Button 17 of joystick 3.
        Joystick3Button17 = 407,
        /// Button 18 of joystick 3.
        Joystick3Button18 = 408,
        /// Button 19 of joystick 3.
        Joystick3Button19 = 409,
        /// Button 0 of joystick 4.
        Joystick4Button0 = 410,
        /// Button 1 of joystick 4.
        Joystick4Button1 = 411,
        /// Button 2 of joystick 4.
        Joystick4Button2 = 412,
        /// Button 3 of joystick 4.
        Joystick4Button3 = 413,
        /// Button 4 of joystick 4.
        Joystick4Button4 = 414,
        /// Button 5 of joystick 4.
        Joystick4Button5 = 415,
        /// Button 6 of joystick 4.
        Joystick4Button6 = 416,
        /// Button 7 of joystick 4.
        Joystick4Button7 = 417,
        /// Button 8 of joystick 4.
        Joystick4Button8 = 418,
        /// Button 9 of joystick 4.
        Joystick4Button9 = 419,
        /// Button 10 of joystick 4.
        Joystick4Button10 = 420,
        /// Button 11 of joystick 4.
        Joystick4Button11 = 421,
        /// Button 12 of joystick 4.
        Joystick4Button12 = 422,
        /// Button 13 of joystick 4.
        Joystick4Button13 = 423,
        /// Button 14 of joystick 4.
        Joystick4Button14 = 424,
        /// Button 15 of joystick 4.
        Joystick4Button15 = 425,
        /// Button 16 of joystick 4.
        Joystick4Button16 = 426,
        /// Button 17 of joystick 4.
        Joystick4Button17 = 427,
        /// Button 18 of joystick 4.
        Joystick4Button18 = 428,
        /// Button 19 of joystick 4.
        Joystick4Button19 = 429,
        /// Button 0 of joystick 5.
        Joystick5Button0 = 430,
        /// Button 1 of joystick 5.
        Joystick5Button1 = 431,
        /// Button 2 of joystick 5.
        Joystick5Button2 = 432,
        /// Button 3 of joystick 5.
        Joystick5Button3 = 433,
        /// Button 4 of joystick 5.
        Joystick5Button4 = 434,
        /// Button 5 of joystick 5.
        Joystick5Button5 = 435,
        /// Button 6 of joystick 5.
        Joystick5Button6 = 436,
        /// Button 7 of joystick 5.
        Joystick5Button7 = 437,
        /// Button 8 of joystick 5.
        Joystick5Button8 = 438,
        /// Button 9 of joystick 5.
        Joystick5Button9 = 439,
        /// Button 10 of joystick 5.
        Joystick5Button10 = 440,
        /// Button 11 of joystick 5.
        Joystick5Button11 = 441,
        /// Button 12 of joystick 5.
        Joystick5Button12 = 442,
        /// Button 13 of joystick 5.
        Joystick5Button13 = 443,
        /// Button 14 of joystick 5.
        Joystick5Button14 = 444,
        /// Button 15 of joystick 5.
        Joystick5Button15 = 445,
        /// Button 16 of joystick 5.
        Joystick5Button16 = 446,
        /// Button 17 of joystick 5.
        Joystick5Button17 = 447,
        /// Button 18 of joystick 5.
        Joystick5Button18 = 448,
        /// Button 19 of joystick 5.
        Joystick5Button19 = 449,
        /// Button 0 of joystick 6.
        Joystick6Button0 = 450,
        /// Button 1 of joystick 6.
        Joystick6Button1 = 451,
        /// Button 2 of joystick 6.
        Joystick6Button2 = 452,
        /// Button 3 of joystick 6.
        Joystick6Button3 = 453,
        /// Button 4 of joystick 6.
        Joystick6Button4 = 454,
        /// Button 5 of joystick 6.
        Joystick6Button5 = 455,
        /// Button 6 of joystick 6.
        Joystick6Button6 = 456,
        /// Button 7 of joystick 6.
        Joystick6Button7 = 457,
        /// Button 8 of joystick 6.
        Joystick6Button8 = 458,
        /// Button 9 of joystick 6.
        Joystick6Button9 = 459,
        /// Button 10 of joystick 6.
        Joystick6Button10 = 460,
        /// Button 11 of joystick 6.
        Joystick6Button11 = 461,
        /// Button 12 of joystick 6.
        Joystick6Button12 = 462,
        /// Button 13 of joystick 6.
        Joystick6Button13 = 463,
        /// Button 14 of joystick 6.
        Joystick6Button14 = 464,
        /// Button 15 of joystick 6.
        Joystick6Button15 = 465,
        /// Button 16 of joystick 6.
        Joystick6Button16 = 466,
        /// Button 17 of joystick 6.
        Joystick6Button17 = 467,
        /// Button 18 of joystick 6.
        Joystick6Button18 = 468,
        /// Button 19 of joystick 6.
        Joystick6Button19 = 469,
        /// Button 0 of joystick 7.
        Joystick7Button0 = 470,
        /// Button 1 of joystick 7.
        Joystick7Button1 = 471,
        /// Button 2 of joystick 7.
        Joystick7Button2 = 472,
        /// Button 3 of joystick 7.
        Joystick7Button3 = 473,
        /// Button 4 of joystick 7.
        Joystick7Button4 = 474,
        /// Button 5 of joystick 7.
        Joystick7Button5 = 475,
        /// Button 6 of joystick 7.
        Joystick7Button6 = 476,
        /// Button 7 of joystick 7.
        Joystick7Button7 = 477,
        /// Button 8 of joystick 7.
        Joystick7Button8 = 478,
        /// Button 9 of joystick 7.
        Joystick7Button9 = 479,
        /// Button 10 of joystick 7.
        Joystick7Button10 = 480,
        /// Button 11 of joystick 7.
        Joystick7Button11 = 481,
        /// Button 12 of joystick 7.
        Joystick7Button12 = 482,
        /// Button 13 of joystick 7.
        Joystick7Button13 = 483,
        /// Button 14 of joystick 7.
        Joystick7Button14 = 484,
        /// Button 15 of joystick 7.
        Joystick7Button15 = 485,
        /// Button 16 of joystick 7.
        Joystick7Button16 = 486,
        /// Button 17 of joystick 7.
        Joystick7Button17 = 487,
        /// Button 18 of joystick 7.
        Joystick7Button18 = 488,
        /// Button 19 of joystick 7.
        Joystick7Button19 = 489,
        /// Button 0 of joystick 8.
        Joystick8Button0 = 490,
        /// Button 1 of joystick 8.
        Joystick8Button1 = 491,
        /// Button 2 of joystick 8.
        Joystick8Button2 = 492,
        /// Button 3 of joystick 8.
        Joystick8Button3 = 493,
        /// Button 4 of joystick 8.
        Joystick8Button4 = 494,
        /// Button 5 of joystick 8.
        Joystick8Button5 = 495,
        /// Button 6 of joystick 8.
        Joystick8Button6 = 496,
        /// Button 7 of joystick 8.
        Joystick8Button7 = 497,
        /// Button 8 of joystick 8.
        Joystick8Button8 = 498,
        /// Button 9 of joystick 8.
        Joystick8Button9 = 499,
        /// Button 10 of joystick 8.
        Joystick8Button10 = 500,
        /// Button 11 of joystick 8.
        Joystick8Button11 = 501,
        /// Button 12 of joystick 8.
        Joystick8Button12 = 502,
        /// Button 13 of joystick 8.
        Joystick8Button13 = 503,
        /// Button 14 of joystick 8.
        Joystick8Button14 = 504,
        /// Button 15 of joystick 8.
        Joystick8Button15 = 505,
        /// Button 16 of joystick 8.
        Joystick8Button16 = 506,
        /// Button 17 of joystick 8.
        Joystick8Button17 = 507,
        /// Button 18 of joystick 8.
        Joystick8Button18 = 508,
        /// Button 19 of joystick 8.
        Joystick8Button19 = 509,
        /// Button 0 of joystick 9.
        Joystick9Button0 = 510,
        /// Button 1 of joystick 9.
        Joystick9Button1 = 511,
        /// Button 2 of joystick 9.
        Joystick9Button2 = 512,
        /// Button 3 of joystick 9.
        Joystick9Button3 = 513,
        /// Button 4 of joystick 9.
        Joystick9Button4 = 514,
        /// Button 5 of joystick 9.
        Joystick9Button5 = 515,
        /// Button 6 of joystick 9.
        Joystick9Button6 = 516,
        /// Button 7 of joystick 9.
        Joystick9Button7 = 517,
        /// Button 8 of joystick 9.
        Joystick9Button8 = 518,
        /// Button 9 of joystick 9.
        Joystick9Button9 = 519,
        /// Button 10 of joystick 9.
        Joystick9Button10 = 520,
        /// Button 11 of joystick 9.
        Joystick9Button11 = 521,
        /// Button 12 of joystick 9.
        Joystick9Button12 = 522,
        /// Button 13 of joystick 9.
        Joystick9Button13 = 523,
        /// Button 14 of joystick 9.
        Joystick9Button14 = 524,
        /// Button 15 of joystick 9.
        Joystick9Button15 = 525,
        /// Button 16 of joystick 9.
        Joystick9Button16 = 526,
        /// Button 17 of joystick 9.
        Joystick9Button17 = 527,
        /// Button 18 of joystick 9.
        Joystick9Button18 = 528,
        /// Button 19 of joystick 9.
        Joystick9Button19 = 529,
        /// Button 0 of joystick 10.
        Joystick10Button0 = 530,
        /// Button 1 of joystick 10.
        Joystick10Button1 = 531,
        /// Button 2 of joystick 10.
        Joystick10Button2 = 532,
        /// Button 3 of joystick 10.
        Joystick10Button3 = 533,
        /// Button 4 of joystick 10.
        Joystick10Button4 = 534,
        /// Button 5 of joystick 10.
        Joystick10Button5 = 535,
        /// Button 6 of joystick 10.
        Joystick10Button6 = 536,
        /// Button 7 of joystick 10.
        Joystick10Button7 = 537,
        /// Button 8 of joystick 10.
        Joystick10Button8 = 538,
        /// Button 9 of joystick 10.
        Joystick10Button9 = 539,
        /// Button 10 of joystick 10.
        Joystick10Button10 = 540,
        /// Button 11 of joystick 10.
        Joystick10Button11 = 541,
        /// Button 12 of joystick 10.
        Joystick10Button12 = 542,
        /// Button 13 of joystick 10.
        Joystick10Button13 = 543,
        /// Button 14 of joystick 10.
        Joystick10Button14 = 544,
        /// Button 15 of joystick 10.
        Joystick10Button15 = 545,
        /// Button 16 of joystick 10.
        Joystick10Button16 = 546,
        /// Button 17 of joystick 10.
        Joystick10Button17 = 547,
        /// Button 18 of joystick 10.
        Joystick10Button18 = 548,
        /// Button 19 of joystick 10.
        Joystick10Button19 = 549,
        /// Button 0 of joystick 11.
        Joystick11Button0 = 550,
        /// Button 1 of joystick 11.
        Joystick11Button1 = 551,
        /// Button 2 of joystick 11.
        Joystick11Button2 = 552,
        /// Button 3 of joystick 11.
        Joystick11Button3 = 553,
        /// Button 4 of joystick 11.
        Joystick11Button4 = 554,
        /// Button 5 of joystick 11.
        Joystick11Button5 = 555,
        /// Button 6 of joystick 11.
        Joystick11Button6 = 556,
        /// Button 7 of joystick 11.
        Joystick11Button7 = 557,
        /// Button 8 of joystick 11.
        Joystick11Button8 = 558,
        /// Button 9 of joystick 11.
        Joystick11Button9 = 559,
        /// Button 10 of joystick 11.
        Joystick11Button10 = 560,
        /// Button 11 of joystick 11.
        Joystick11Button11 = 561,
        /// Button 12 of joystick 11.
        Joystick11Button12 = 562,
        /// Button 13 of joystick 11.
        Joystick11Button13 = 563,
        /// Button 14 of joystick 11.
        Joystick11Button14 = 564,
        /// Button 15 of joystick 11.
        Joystick11Button15 = 565,
        /// Button 16 of joystick 11.
        Joystick11Button16 = 566,
        /// Button 17 of joystick 11.
        Joystick11Button17 = 567,
        /// Button 18 of joystick 11.
        Joystick11Button18 = 568,
        /// Button 19 of joystick 11.
        Joystick11Button19 = 569,
    }
}
