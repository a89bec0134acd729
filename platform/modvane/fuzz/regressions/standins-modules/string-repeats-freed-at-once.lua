local m = {}
for i = 0, 1021 do m=g s =  string.rep('x', 1 << 20) end
