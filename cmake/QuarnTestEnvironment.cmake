# Read by CTest before it runs any test of a build (the top folder's TEST_INCLUDE_FILES), in its
# own process, so every test it starts inherits it.
#
# Every test runs in one locale, whatever the caller's: the checks read numbers that the players'
# scripts, the tools and the shell print, and the managed runtime takes its culture from the
# locale (in de_DE.UTF-8 a script's 0.5 prints as "0,5", a shell's printf %.3f too).
set(ENV{LC_ALL} "C.UTF-8")
# No test writes Python bytecode beside the tree's scripts: the checks that nothing a run makes
# lands in the source tree would see another test's __pycache__ folders.
set(ENV{PYTHONDONTWRITEBYTECODE} "1")
