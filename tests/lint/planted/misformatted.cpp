// Planted for the lint stage's test: one line as .clang-format would not have it.
int misformatted(int value) { if (value > 0) { return value; } return -value; }
