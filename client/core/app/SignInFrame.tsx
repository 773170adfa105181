import { MemoryRouter, Navigate, Route, Routes } from "react-router-dom";
import { LoginPage } from "../login/LoginPage";

/** The address the client was loaded with; the in-memory history starts there. */
function initialEntry(): string {
  return window.location.pathname + window.location.search || "/";
}

/** The signed-out frame: "/login", and every other path redirects there. */
export function SignInFrame() {
  return (
    <MemoryRouter initialEntries={[initialEntry()]}>
      <Routes>
        <Route path="/login" element={<LoginPage />} />
        <Route path="*" element={<Navigate to="/login" replace />} />
      </Routes>
    </MemoryRouter>
  );
}
