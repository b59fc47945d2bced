#!/usr/bin/env python3
"""Proposes juice colours that keep the ingredients apart.

    python3 tools/palette/tune_palette.py assets/settings/IngredientSettings.json SEED STEPS [OUT.json]

Simulated annealing over the 36 colours in sRGB bytes, starting from the asset. Each move must keep
the colour reading as its fruit: its CIELCh hue within 18 degrees of the authored one, its chroma at
least 72 % of it (82 % for strong colours) and its lightness within 22. The cost is the squared
shortfall of every pair below its CIEDE2000 floor (12.6 in one tab, 10.6 across tabs: a margin over
the 12 and 10 the tests hold), a softer shortfall below 6 under the three Machado (2009) simulations,
and 0.02 x the squared distance from the authored colour. The shipped palette came from the one
before it with seed 4 and 90000 steps; the designer then looks at the swatches and keeps or
re-runs. tests/data/palette_test.cpp holds the floors.
"""
import sys, random, math, json
def srgb_to_lin(c):
    c=c/255.0
    return c/12.92 if c<=0.04045 else ((c+0.055)/1.055)**2.4
def lin_to_srgb(c):
    c=min(1,max(0,c))
    v= 12.92*c if c<=0.0031308 else 1.055*c**(1/2.4)-0.055
    return v*255
def hex2rgb(h): h=h.lstrip('#'); return tuple(int(h[i:i+2],16) for i in (0,2,4))
def rgb2hex(r): return '#%02X%02X%02X'%tuple(int(round(min(255,max(0,x)))) for x in r)
def lin_to_lab(r,g,b):
    X=0.4124564*r+0.3575761*g+0.1804375*b
    Y=0.2126729*r+0.7151522*g+0.0721750*b
    Z=0.0193339*r+0.1191920*g+0.9503041*b
    Xn,Yn,Zn=0.95047,1.0,1.08883
    def f(t): return t**(1/3) if t>216/24389 else (24389/27*t+16)/116
    fx,fy,fz=f(X/Xn),f(Y/Yn),f(Z/Zn)
    return (116*fy-16, 500*(fx-fy), 200*(fy-fz))
def rgb2lab(rgb): return lin_to_lab(*[srgb_to_lin(c) for c in rgb])
MACHADO={
 'protanopia':[[0.152286,1.052583,-0.204868],[0.114503,0.786281,0.099216],[-0.003882,-0.048116,1.051998]],
 'deuteranopia':[[0.367322,0.860646,-0.227968],[0.280085,0.672501,0.047413],[-0.011820,0.042940,0.968881]],
 'tritanopia':[[1.255528,-0.076749,-0.178779],[-0.078411,0.930809,0.147602],[0.004733,0.691367,0.303900]],
}
def cvd_lab(rgb,kind):
    l=[srgb_to_lin(c) for c in rgb]; m=MACHADO[kind]
    s=[min(1,max(0,sum(m[i][j]*l[j] for j in range(3)))) for i in range(3)]
    return lin_to_lab(*s)
def de2000(a,b):
    L1,a1,b1=a; L2,a2,b2=b
    C1=math.hypot(a1,b1); C2=math.hypot(a2,b2); Cb=(C1+C2)/2
    G=0.5*(1-math.sqrt(Cb**7/(Cb**7+25**7)))
    a1p=(1+G)*a1; a2p=(1+G)*a2
    C1p=math.hypot(a1p,b1); C2p=math.hypot(a2p,b2)
    h1p=math.degrees(math.atan2(b1,a1p))%360 if C1p else 0
    h2p=math.degrees(math.atan2(b2,a2p))%360 if C2p else 0
    dLp=L2-L1; dCp=C2p-C1p
    if C1p*C2p==0: dhp=0
    else:
        dhp=h2p-h1p
        if dhp>180: dhp-=360
        elif dhp<-180: dhp+=360
    dHp=2*math.sqrt(C1p*C2p)*math.sin(math.radians(dhp)/2)
    Lbp=(L1+L2)/2; Cbp=(C1p+C2p)/2
    if C1p*C2p==0: hbp=h1p+h2p
    elif abs(h1p-h2p)<=180: hbp=(h1p+h2p)/2
    elif h1p+h2p<360: hbp=(h1p+h2p+360)/2
    else: hbp=(h1p+h2p-360)/2
    T=1-0.17*math.cos(math.radians(hbp-30))+0.24*math.cos(math.radians(2*hbp))+0.32*math.cos(math.radians(3*hbp+6))-0.20*math.cos(math.radians(4*hbp-63))
    dth=30*math.exp(-((hbp-275)/25)**2)
    RC=2*math.sqrt(Cbp**7/(Cbp**7+25**7))
    SL=1+0.015*(Lbp-50)**2/math.sqrt(20+(Lbp-50)**2)
    SC=1+0.045*Cbp; SH=1+0.015*Cbp*T
    RT=-math.sin(math.radians(2*dth))*RC
    return math.sqrt((dLp/SL)**2+(dCp/SC)**2+(dHp/SH)**2+RT*(dCp/SC)*(dHp/SH))
def load(path):
    d=json.load(open(path)); out=[]
    for g in ['_fruitIngredientGroup','_vegetablesGroup','_berriesGroup']:
        for e in d[g]: out.append((e['_ingredientType'],g,e['_ingredientImage']['_juiceColor']))
    return out

random.seed(int(sys.argv[2]) if len(sys.argv)>2 else 1)
ings=load(sys.argv[1]); n=len(ings)
orig=[hex2rgb(h) for _,_,h in ings]; olab=[rgb2lab(c) for c in orig]
def lch(l): return (l[0], math.hypot(l[1],l[2]), math.degrees(math.atan2(l[2],l[1]))%360)
HUEWIN=18
KINDS=list(MACHADO)
def cache(c):
    return rgb2lab(c), [cvd_lab(c,k) for k in KINDS]
def ok(i,c,lab):
    L,C,h=lch(lab); L0,C0,h0=lch(olab[i])
    dh=abs((h-h0+180)%360-180)
    if C0>15 and dh>HUEWIN: return False
    if C < min(C0*0.72, 40) : return False
    if C0>50 and C < C0*0.82: return False
    if C0>40 and abs(L-L0)>22: return False
    return True
def pcost(i,j,A,B):
    floor=12.6 if ings[i][1]==ings[j][1] else 10.6
    d=de2000(A[0],B[0]); c=0
    if d<floor: c+=100*(floor-d)**2
    for k in range(3):
        dc=de2000(A[1][k],B[1][k])
        if dc<6: c+=1.0*(6-dc)**2
    return c
def dcost(i,A): return 0.02*de2000(A[0],olab[i])**2
cur=list(orig); C=[cache(c) for c in cur]
def colcost(i,A):
    return dcost(i,A)+sum(pcost(i,j,A,C[j]) for j in range(n) if j!=i)
T=5.0
for it in range(int(sys.argv[3]) if len(sys.argv)>3 else 60000):
    i=random.randrange(n)
    step=random.choice([2,4,8,16])
    c=tuple(min(255,max(0,x+random.randint(-step,step))) for x in cur[i])
    A=cache(c)
    if not ok(i,c,A[0]): continue
    old=colcost(i,C[i]); new=colcost(i,A)
    if new<old or random.random()<math.exp((old-new)/T):
        cur[i]=c; C[i]=A
    T=max(0.01,T*0.9999)
d=json.load(open(sys.argv[1])); k=0
for g in ['_fruitIngredientGroup','_vegetablesGroup','_berriesGroup']:
    for e in d[g]: e['_ingredientImage']['_juiceColor']=rgb2hex(cur[k]); k+=1
json.dump(d,open(sys.argv[4] if len(sys.argv)>4 else 'palette.json','w'),indent=2)
for (nm,g,h),c in zip(ings,cur): print(nm,h,rgb2hex(c), round(de2000(rgb2lab(hex2rgb(h)),rgb2lab(c)),1))
