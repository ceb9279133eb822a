#pragma once

// The project a point or edge row belongs to: the value of its `dprid` column, 1 or more. Every
// store holds the user's own project and the demonstration project shipped with the program;
// the projects made here take the numbers from 3 on (see projectcatalog.h).
class ProjectId {
public:
    constexpr explicit ProjectId(int value) : m_value(value) {}

    // The number stored in `dprid`.
    constexpr int value() const { return m_value; }

    friend constexpr bool operator==(ProjectId, ProjectId) = default;

    static const ProjectId User;
    static const ProjectId Demonstration;

private:
    int m_value;
};

inline constexpr ProjectId ProjectId::User{1};
inline constexpr ProjectId ProjectId::Demonstration{2};
