// Planted for the lint stage's test: an index one past the array's end.
int pastTheEnd() {
    int values[4] = {1, 2, 3, 4};
    int sum = 0;
    for (int i = 0; i <= 4; ++i) {
        sum += values[i];
    }
    return sum;
}
