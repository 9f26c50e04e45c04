// The row pass of method B's vector path as templates over a set of lane operations, written
// once for the SSE2 form (one block in 128-bit registers) and the AVX2 form (two blocks in the
// halves of 256-bit registers).  Deliberately without include guard or namespace: each user
// includes it inside its own namespace with RASTRUM_ROW_PASS_TARGET set to the processor target
// its functions are compiled for.  The AVX2 copy thus lives in the AVX2 file's unnamed namespace
// with that target, and no function compiled for AVX2 is shared with code for other processors.

// (a * first + b * second + 2048) >> 12 for the interleaved 16-bit pairs of a and b, the
// results packed to 16 bits (they fit).
template <class L>
[[gnu::always_inline]] RASTRUM_ROW_PASS_TARGET inline void
Rotate(const typename L::Vector &a, const typename L::Vector &b, int16_t first, int16_t second,
       typename L::Vector &result) {
    const auto low = L::MultiplyAdd(L::Low16(a, b), first, second);
    const auto high = L::MultiplyAdd(L::High16(a, b), first, second);
    result = L::Pack32(L::Descale12(low), L::Descale12(high));
}

// Row pass on eight rows at once: c[k] holds sample k of each row (the transposed block); the
// results y[k] hold output k of each row.  With |x| <= 128 every value below fits 16 bits:
// sums up to 512, y0 and y4 up to 8192, e and f up to 2897, w, t, b and u up to 6993.
template <class L>
[[gnu::always_inline]] RASTRUM_ROW_PASS_TARGET inline void RowPass(const typename L::Vector c[8],
                                                                   typename L::Vector y[8]) {
    const auto s07 = L::Add16(c[0], c[7]);
    const auto s16 = L::Add16(c[1], c[6]);
    const auto s25 = L::Add16(c[2], c[5]);
    const auto s34 = L::Add16(c[3], c[4]);
    const auto d07 = L::Sub16(c[0], c[7]);
    const auto d16 = L::Sub16(c[1], c[6]);
    const auto d25 = L::Sub16(c[2], c[5]);
    const auto d34 = L::Sub16(c[3], c[4]);
    const auto t0 = L::Add16(s07, s34);
    const auto t3 = L::Sub16(s07, s34);
    const auto t1 = L::Add16(s16, s25);
    const auto t2 = L::Sub16(s16, s25);
    y[0] = L::Times8(L::Add16(t0, t1));
    y[4] = L::Times8(L::Sub16(t0, t1));

    // 42813 does not fit a signed 16-bit weight: 42813 t3 = 65536 t3 - 22723 t3, and 65536 t3
    // is t3 placed in the upper half of a 32-bit lane.
    const auto zero = L::Zero();
    const auto p32lo = L::Low16(t3, t2);
    const auto p32hi = L::High16(t3, t2);
    const auto y2lo = L::Add32(L::MultiplyAdd(p32lo, -22723, 17734), L::Low16(zero, t3));
    const auto y2hi = L::Add32(L::MultiplyAdd(p32hi, -22723, 17734), L::High16(zero, t3));
    const auto y6lo = L::Sub32(L::MultiplyAdd(p32lo, 17734, 22723), L::Low16(zero, t2));
    const auto y6hi = L::Sub32(L::MultiplyAdd(p32hi, 17734, 22723), L::High16(zero, t2));
    y[2] = L::Pack32(L::Descale12(y2lo), L::Descale12(y2hi));
    y[6] = L::Pack32(L::Descale12(y6lo), L::Descale12(y6hi));

    // 46341 d = 23170 d + 23171 d.
    typename L::Vector e;
    typename L::Vector f;
    Rotate<L>(d07, d07, 23170, 23171, e);
    Rotate<L>(d34, d34, 23170, 23171, f);
    const auto g = L::Times8(L::Add16(d16, d25));
    const auto h = L::Times8(L::Sub16(d16, d25));
    const auto w = L::Add16(e, g);
    const auto t = L::Sub16(e, g);
    const auto b = L::Add16(f, h);
    const auto u = L::Sub16(f, h);
    Rotate<L>(w, b, 4017, 799, y[1]);
    Rotate<L>(w, b, 799, -4017, y[7]);
    Rotate<L>(t, u, 2276, 3406, y[5]);
    Rotate<L>(t, u, 3406, -2276, y[3]);
}
