#pragma once
// Positions as functions of time: a ballistic arc between two points, a path through
// time-ordered keys, and a one-dimensional accelerate-cruise-decelerate profile.
#include <array>
#include <memory>

// Every kind computes in doubles; the float and integer forms convert to that and back
// (integers truncating toward zero).
class CMotionPath {
public:
    virtual ~CMotionPath() { m_bValid = false; }
    virtual bool Evaluate(double time, double& x, double& y) = 0;
    bool Evaluate(float time, float& x, float& y);
    bool Evaluate(int time, int& x, int& y);

    bool IsValid() const { return m_bValid; }

protected:
    bool m_bValid = false;
};

// Truncates toward zero like a C conversion, but defined for every input: NaN gives 0 and
// values beyond the int range saturate.
int PathToInt(double value);

class CArcPath : public CMotionPath {
public:
    void Init(int startMs, int x0, int y0, int x1, int y1, int durationMs, int rise, int referenceX, bool clampBefore,
              bool clampAfter);
    using CMotionPath::Evaluate;
    // Times in milliseconds of the game clock.
    bool Evaluate(double timeMs, double& x, double& y) override;

protected:
    bool m_bClampBefore = false, m_bClampAfter = false;
    double m_dDx = 0, m_dDuration = 0, m_dRise = 0, m_dGravity = 0, m_dOrigin = 0, m_dStart = 0;
    double m_dX0 = 0, m_dY0 = 0, m_dVx = 0, m_dSpeed = 0, m_dVy = 0, m_dX1 = 0, m_dY1 = 0, m_dRemaining = 0;
};

class CKeyframePath : public CMotionPath {
public:
    struct Key {
        double time, x, y;
    };

    bool Init(double startTime, double keyTimeOrigin, bool loop, int capacity);
    bool AddKey(double time, double x, double y);
    using CMotionPath::Evaluate;
    bool Evaluate(double time, double& x, double& y) override;

    bool HasEnded() const { return m_bEnded; }
    double GetLoopOffset() const { return m_dLoopOffset; }
    int GetKeyCount() const { return m_nCount; }

private:
    bool m_bLoop = false, m_bEnded = false;
    double m_dStart = 0, m_dKeyOrigin = 0, m_dLoopOffset = 0;
    int m_nCapacity = 0, m_nCount = 0;
    std::unique_ptr<Key[]> m_pKeys;
    int m_nCurrent = 0;
};

class CCruisePath : public CMotionPath {
public:
    void Setup(double t0, double p0, double vs, double a, double vc, double p1, double ve, double d);
    double Value(double time) const;
    bool Reset();
    // The one-dimensional value goes out as x; y is 0.
    using CMotionPath::Evaluate;
    bool Evaluate(double time, double& x, double& y) override;

    double EndTime() const { return m_dT3; }
    // Every member value in declaration order, for saving the profile.
    std::array<double, 19> State() const
    {
        return {m_dT0, m_dP0, m_dVs, m_dA, m_dVc, m_dP1, m_dVe, m_dD, m_dT1, m_dDt1,
                m_dPA, m_dDt3, m_dS3, m_dS1, m_dS2, m_dDt2, m_dT2, m_dPB, m_dT3};
    }

private:
    double m_dT0 = 0, m_dP0 = 0, m_dVs = 0, m_dA = 0, m_dVc = 0, m_dP1 = 0, m_dVe = 0, m_dD = 0;
    double m_dT1 = 0, m_dDt1 = 0, m_dPA = 0, m_dDt3 = 0, m_dS3 = 0, m_dS1 = 0, m_dS2 = 0, m_dDt2 = 0, m_dT2 = 0,
           m_dPB = 0, m_dT3 = 0;
};
