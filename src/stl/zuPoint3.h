// zuPoint3: a point or direction of three doubles, the precision the reader computes in.
#pragma once

struct zuPoint3 {
    double x, y, z;
};
