#!/usr/bin/env python3
"""The game seeds and identity deals of selfplay, written out from their definition.

Prints, for seed 1 and games 0 to 2, the game seed and each side's fifteen identity indices in the
order of the side's face-down squares (0 rook .. 5 pawn): the table in selfplay_test.cpp.
"""

MASK = (1 << 64) - 1


class MT19937_64:
    def __init__(self, seed):
        self.mt = [0] * 312
        self.mt[0] = seed & MASK
        for i in range(1, 312):
            prev = self.mt[i - 1]
            self.mt[i] = (6364136223846793005 * (prev ^ (prev >> 62)) + i) & MASK
        self.index = 312

    def twist(self):
        upper, lower = 0xFFFFFFFF80000000, 0x7FFFFFFF
        for i in range(312):
            x = (self.mt[i] & upper) | (self.mt[(i + 1) % 312] & lower)
            xa = x >> 1
            if x & 1:
                xa ^= 0xB5026F5AA96619E9
            self.mt[i] = self.mt[(i + 156) % 312] ^ xa
        self.index = 0

    def next(self):
        if self.index >= 312:
            self.twist()
        y = self.mt[self.index]
        self.index += 1
        y ^= (y >> 29) & 0x5555555555555555
        y ^= (y << 17) & 0x71D67FFFEDA60000
        y ^= (y << 37) & 0xFFF7EEE000000000
        y ^= y >> 43
        return y & MASK


def game_seed(seed, g):
    x = (seed * 1099511628211 + 11400714819323198485 + g) & MASK
    x ^= x >> 30
    x = (x * 13787848793156543929) & MASK
    x ^= x >> 27
    x = (x * 10723151780598845931) & MASK
    return x ^ (x >> 31)


def uniform(rng, k):
    product = rng.next() * k
    low = product & MASK
    if low < k:
        threshold = ((1 << 64) - k) % k
        while low < threshold:
            product = rng.next() * k
            low = product & MASK
    return product >> 64


def shuffle(items, rng):
    n = len(items)
    i = 1
    if n % 2 == 0:
        j = uniform(rng, 2)
        items[1], items[j] = items[j], items[1]
        i = 2
    while i < n:
        m = i + 1
        z = uniform(rng, m * (m + 1))
        a, b = z // (m + 1), z % (m + 1)
        items[i], items[a] = items[a], items[i]
        items[i + 1], items[b] = items[b], items[i + 1]
        i += 2


def main():
    check = MT19937_64(5489)
    for _ in range(9999):
        check.next()
    assert check.next() == 9981545732273789042
    for g in range(3):
        s = game_seed(1, g)
        rng = MT19937_64(s)
        deals = []
        for _side in range(2):
            items = [0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5, 5, 5]
            shuffle(items, rng)
            deals.append(items)
        print(f"{{{s}ull, {{{', '.join(map(str, deals[0]))}}}, {{{', '.join(map(str, deals[1]))}}}}},")


main()
