"""An independent model of the curve table's bytes, for the golden files here.

Written apart from the C++ code: Python's floats are binary64 with one
rounding per operation, and the decimal digits of each scaled value come from
exact fractions, so the goldens do not inherit a fault of the program's own
digit code. Regenerate with: python3 reference.py
"""
from fractions import Fraction
import math, struct, sys

def p10(n):
    if n == 0: return 1.0
    f, b = 1.0, 10.0
    while n >= 2:
        if n % 2: f = b * f
        b = b * b
        n //= 2
    return b * f

def digits(x):
    bits = struct.unpack('<Q', struct.pack('<d', x))[0]
    be = (bits >> 52) & 0x7ff
    if be == 0: return ['0']*20, 0
    E = be - 1023
    q = (E * 19728) >> 16
    v = abs(x)
    if q > 0: v = v / p10(q)
    elif q < 0: v = v * p10(-q)
    if v < 10: P = q + 1
    else: v = v / 10; P = q + 2
    fr = Fraction(v)
    s = ''
    ip = int(fr)  # may be 0 when v < 1
    s += str(ip)
    frac = fr - ip
    for _ in range(16):
        frac *= 10
        d = int(frac); s += str(d); frac -= d
    s += '000'
    return list(s), P

def round_digits(d, P, N, fixed):
    L = N + 1 + (P if fixed else 0)
    if L <= 0: return d, P
    L = min(L, 17)
    if d[L-1] >= '5':
        d[L-1] = '0'
        i = L - 2
        while i >= 0:
            if d[i] == '9': d[i] = '0'; i -= 1
            else: d[i] = chr(ord(d[i]) + 1); break
        if i < 0:
            d[0] = '1'; P += 1
    if L == 17: d[16] = '0'
    return d, P

def F(x, w, dd, noleadzero=False, k=0, plus=False):
    if x == 0: x = 0.0
    neg = math.copysign(1, x) < 0
    if math.isinf(x) or math.isnan(x):
        t = ('-' if neg else ('+' if plus else '')) + ('INF' if math.isinf(x) else 'NaN')
        return t.rjust(w) if len(t) <= w else '*'*w
    wp = w - (1 if (neg or plus) else 0)
    sign = '-' if neg else ('+' if plus else '')
    d, P = digits(x)
    d, P = round_digits(d, P, dd + k, True)
    if x != 0: P += k
    b = wp - dd - 1 if w else 0
    if dd == 0 and P <= 0:
        return ' '*(w-2) + ('0' if w != 1 else '') + '.'
    if P <= 0 and P + dd <= 0:
        if b >= 1 and not noleadzero:
            if not neg: return ' '*(b-1) + sign + '0.' + '0'*dd
            return ' '*b + '0.' + '0'*dd
        if neg: return ' '*(w-dd-1) + '.' + '0'*dd
        return ' '*b + sign + '.' + '0'*dd
    if P <= 0:
        if b < 0: return '*'*w
        if b >= 1 and not noleadzero: out = ' '*(b-1) + sign + '0'
        else: out = ' '*b + sign
        return out + '.' + '0'*(-P) + ''.join(d[:P+dd])
    lead = b - P
    if w and lead < 0: return '*'*w
    ds = d + ['0']*40
    intd = ''.join(ds[i] if i < 16 else '0' for i in range(P))
    frac = ''.join(ds[P:P+dd])
    return ' '*(lead if w else 0) + sign + intd + '.' + frac

def table(beta=350.0, R=45.0, VA=100.0, IC0=2e-7, IBD=1e-5, N=6, dV=1.0, Vmax=20.0, nlz=False):
    IB = [IBD * j for j in range(N+1)] if N >= 0 else []
    def ic(V, I):
        act = IC0 + (beta * I)
        sat = V / R if R != 0 else (math.inf if V > 0 else (-math.inf if V < 0 else math.nan))
        e = 1.0 + (V / VA)
        return sat * e if act > sat else act * e
    recs = []
    recs.append('V_CE V' + ''.join(',' + F(I*1e6, 4, 1, nlz) + ' uA' for I in IB))
    def row(V):
        t = F(V, 5, 1, nlz) + ''.join(',' + F(ic(V, I)*1000.0, 5, 1, nlz) for I in IB)
        return t.replace(' ', '')
    recs.append(row(0.0))
    vk = 0.0
    for I in IB:
        vk = R * ((beta * I) + IC0); recs.append(row(vk))
    if not (vk > Vmax):
        V = 0.0
        while True:
            V = V + dV
            if V < vk: continue
            if V > Vmax: break
            recs.append(row(V))
    return recs


TITLE = "Data file for BJT model and v-i courve plotter"
LABELS = [",beta", ",Saturation_Resistance, Ohms; typically 100 Ohms or less",
    ",Early voltage, typically 50 Volts to 100 Volts", ",IC0, picoamps; collector leakage current",
    ",IBDelta, microamps; difference in base currents for v-i plots",
    ",NIBasee, number of v-i plots; IBase = i*IBDelta+VTransistion, i=0,NIBase",
    ",V_CEDelta, Volts; plot granularity in constant current region",
    ",V_CEMax, Volts; maximum drain voltage for v-i plots"]


def crlf(records, eol="\r\n"):
    return "".join(r + eol for r in records)


if __name__ == "__main__":
    goldens = {
        "table_default.csv": table(),
        "table_noleadzero.csv": table(nlz=True),
        "table_21_curves.csv": table(N=20),
        "table_40_curves.csv": table(N=39),
        "table_knee_above_max.csv": table(N=6, Vmax=0.5),
    }
    for name, records in goldens.items():
        with open(name, "w", newline="") as out:
            out.write(crlf(records))
