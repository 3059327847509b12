// Planted for the lint stage's test: a value read before anything was stored in it.
int readsGarbage(int which) {
    int values[2];
    values[0] = which;
    return values[1] * 2;
}
