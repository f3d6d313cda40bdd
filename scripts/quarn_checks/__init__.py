"""What the check scripts of the data sets and of the window tests share.

CTest runs them with PYTHONPATH holding scripts/, so a script imports these as

    from quarn_checks import png      # the frames' PNG files: decoding, pixels, colours near others
    from quarn_checks import player   # the headless player's environment, fresh homes, runs and how they ended
    from quarn_checks import camera   # where a world point lands in a 3D camera's frame

A script run by hand needs the same: PYTHONPATH=scripts python3 data/tests/<set>/<script>.py ...
"""
